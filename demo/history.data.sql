-- The dictionary of HISTORY, which the record-history form reads: the user's
-- name through user2 and the table's title through tlt.
insert into tablak (tablanev) values ('HISTORY');

insert into tlt (strunev, fejlec, evfuggo, realtabla) values ('HISTORY', 'Rekord történet', 0, 1);

insert into mlt (strunev, field_name, field_type, field_len, field_dec, fejlec, lekfej, kezelfunk,
                 torzskapcs, torzsid, torzskod, torzsnev, torzsother, defaultpar, picturepar) values
    ('HISTORY', 'histid', 'I', 10, 0, 'Bejegyzés sorszáma', 'Sorsz.', 'I', '', '', '', '', '', '', ''),
    ('HISTORY', 'userid', 'I', 10, 0, 'Felhasználó', 'Felh.', '', 'user2', 'UserID2', '', 'UserNev2', '', '', ''),
    ('HISTORY', 'tablaid', 'I', 10, 0, 'Adat tábla', 'Tábla', '', 'tlt', 'tltid', '', 'fejlec', '', '', ''),
    ('HISTORY', 'rekordid', 'I', 10, 0, 'Tétel azonosító', 'Tétel', '', '', '', '', '', '', '', ''),
    ('HISTORY', 'mikor', 'T', 8, 0, 'Mikor', 'Mikor', '', '', '', '', '', '', '', ''),
    ('HISTORY', 'esemeny', 'C', 1, 0, 'Esemény', 'Esemény', '', '', '', '', '', '', '', '');
