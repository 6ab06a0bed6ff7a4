-- The FTP transfer test's settings beside the backup folder (82): the host
-- (may carry ":port"), the password and the user. Empty host: no server.
insert into setup (setupid, setupnev, ertek, setuptip, setupprg) values
    (83, 'FTP kiszolgáló (gép[:port])', '', 'C', 0),
    (84, 'FTP jelszó', '', 'C', 0),
    (85, 'FTP felhasználó', 'bodrix', 'C', 0);
