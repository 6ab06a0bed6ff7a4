-- Demo rows: enough for a new user to log in and look around.

-- The register first, so that the rows below stamp it.
insert into tablak (tablanev) values
    ('TLT'), ('MLT'), ('HOTKEYS'), ('CEG'), ('VAROSOK'), ('UTCAK'), ('EVEK'), ('EBRIPORT'), ('URIPORT'), ('EBDOCOK');

insert into ugroup (ugroupid, ugroupnev) values (1, 'Fejlesztő'), (2, 'Rendszergazda'), (3, 'Adminisztrátor');

insert into szemely (szemelyid, szeneve, szuletett, nevnapnap, nevnapho) values
    (1, 'Gazda Béla', '1970-03-14', 9, 2),
    (2, 'Minta Márta', '1985-11-02', 29, 7);

-- The administrator is user 1 (rights checks pass over user 1). The login
-- streams were written by tav_login_streams: passwords 'gazda' and 'minta'
-- (kept only as salted verifiers), rights sealed with the demo's SiteSecret.
insert into users (userid, usernev, password, stepin, szemelyid, ugroupid) values
    (1, 'Gazda Béla', '001$1$200000$cJ5o0SjBg/pSfyMs+3UcxA==$fvbn9TzXeDI9N5YI0OhhbzSY/XD6TWzTv4s/eUQxSQc=', 'I', 1, 1),
    (2, 'Minta Márta', '002$1$200000$Q4rlmNeq40Ih9L3nqqYmew==$gu0VpPrEoUWAlngEqMzcl5AieUZ0ZihqLNx5qCseL50=', 'I', 2, 3);

-- Gazda Béla may use the demo module (7), Minta Márta only the launcher. In
-- the demo module each of his five form positions is '?', bits 0 to 5: he
-- may open, add, change, delete and query (the data-entry forms test every
-- user's bits, his too).
insert into jog_prg (userid, prgid, statusz, jogok) values
    (1, 0, 'E', '001   511111$1$IhiCnLvBqxUcYATgCDl4N2hy85SobMyNp/ICT4Z2IH4='),
    (2, 0, 'E', '002   11$1$xizPwzRQPC5a/CnblFfueGbrxXqu/AzgIfhlvPAEwDM='),
    (1, 7, 'E', '001   5?????$1$QvRsh2OZ9MeR0h8KAQr9H4PKcvdLnV3ZZZgw4eE6Sf8=');

-- Row 0 is the launcher itself; the demo module's program, picture and time
-- are stored by the demo-folder maker.
insert into programs (prgid, prgname, prgtitle, prgtime, pngname, prgujdons) values
    (0, 'tav_start', 'Indítópult', '2026-01-01 08:00:00', null, null),
    (7, 'demo', 'Bemutató modul', null, 'demo.png',
     '{\rtf1\ansi\deff0 {\fonttbl {\f0 Arial;}}\f0\fs20 Bemutat\''f3 modul 1.0\par Az els\''f5 kiad\''e1s.\par}');

insert into ceg (cegid, cegnev, cim, adoszam) values (1, 'FOLYÁR Kft', '1011 Budapest, Fő utca 1.', '12345678-2-41');

-- One booking year, with its fourteen periods (0 opening, 1-12 months, 13 closing).
insert into evek (evekid, ev, zarval, cretime, creuser) values (1, '2026', 0, '2026-01-01 08:00:00', 1);
insert into kidoszak (konyvev, ho, tol, ig, zart) values
    (1, 0, '2026-01-01', '2026-01-01', 'N'),
    (1, 1, '2026-01-01', '2026-01-31', 'N'),
    (1, 2, '2026-02-01', '2026-02-28', 'N'),
    (1, 3, '2026-03-01', '2026-03-31', 'N'),
    (1, 4, '2026-04-01', '2026-04-30', 'N'),
    (1, 5, '2026-05-01', '2026-05-31', 'N'),
    (1, 6, '2026-06-01', '2026-06-30', 'N'),
    (1, 7, '2026-07-01', '2026-07-31', 'N'),
    (1, 8, '2026-08-01', '2026-08-31', 'N'),
    (1, 9, '2026-09-01', '2026-09-30', 'N'),
    (1, 10, '2026-10-01', '2026-10-31', 'N'),
    (1, 11, '2026-11-01', '2026-11-30', 'N'),
    (1, 12, '2026-12-01', '2026-12-31', 'N'),
    (1, 13, '2026-12-31', '2026-12-31', 'N');

-- Setting 9: the user's current booking year; setting 82: the server folder
-- that receives database backups.
insert into usetup (setupid, setupnev, ertekdef, setuptip, setupprg) values
    (9, 'Aktuális könyvelési év', '2026', 'C', 0);
insert into usetupert (userid, setupid, ertek) values (1, 9, '2026'), (2, 9, '2026');
insert into setup (setupid, setupnev, ertek, setuptip, setupprg) values
    (82, 'Adatbázis mentések könyvtára a szerveren', 'Mentes\', 'C', 0);

-- Default colours (user 0): RGB values as the runtime's colour numbers.
insert into szinek (userid, readb, writeb, readf, writef, activeb, activef, fontsize, fontname) values
    (0, 15790320, 16777215, 0, 0, 8454143, 0, 10, 'Arial');

insert into orszag (orszagid, orszagnev, abevkod, irszpict) values (1, 'Magyarország', 'HU', '9999');

insert into varosok (varosid, varosnev, varosirsz, kerulet, orszagid) values
    (1, 'Budapest', '1011', 'I.', 1),
    (2, 'Debrecen', '4024', '', 1),
    (3, 'Szeged', '6720', '', 1),
    (4, 'Pécs', '7621', '', 1),
    (5, 'Győr', '9021', '', 1);

insert into utcak (utcaid, utcanev, varosid) values
    (1, 'Fő utca', 1),
    (2, 'Piac utca', 2),
    (3, 'Kárász utca', 3),
    (4, 'Király utca', 4),
    (5, 'Baross Gábor utca', 5);

-- Keys every data-entry form knows.
insert into hotkeys (strunev, meoszlop, meprogram, mehotkey, mehotkey2, mehotkey3, mehotkey4) values
    ('_DEFAULT', 'Egysoros', 'grid_style', -8, '', '', 'F9'),
    ('_DEFAULT', 'Keresés', 'find', -3, '', '', 'F4');

-- Reminders of the to-do list for the administrator: one in every category,
-- dated from the day the demo database is made.
insert into docfej (docid, docneve, docsecid) values
    (1, 'Bérleti szerződés', null),
    (2, 'Árajánlat a FOLYÁR Kft-nek', null);
insert into docnez (docid, userid, creuser, lathatja, alair, kapcstipus, kapcsolid, megjegyz) values
    (2, 1, 2, 1, 0, 'LEVEL', 1, 'Kérem aláírni');
insert into levelekb (felelos, hatarido, statusz, valaszkell, kelt, leviktszab, targy, docid) values
    (1, date('now', 'localtime', '+1 day'), 'N', 1, date('now', 'localtime', '-7 days'), 'I-14', 'Bérleti díj emelése', 1);
insert into reklamal (creuser, reklirany, ugyzart, lkelt, vevoid, reklszoveg) values
    (1, 'B', 'N', date('now', 'localtime'), 1, 'Sérült csomagolás');
insert into szemely (szemelyid, szeneve, szuletett, nevnapnap, nevnapho) values
    (3, 'Kovács Ilona', date('now', 'localtime', '-35 years'), null, null),
    (4, 'Szabó Péter', '1979-06-01', cast(strftime('%d', 'now', 'localtime') as integer),
     cast(strftime('%m', 'now', 'localtime') as integer));
