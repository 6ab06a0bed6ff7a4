-- The booking-years form: its dictionary rows, the ledger's master data of
-- 2026 (year id 1) that the year opening carries into the next year, two
-- journals with batches and vouchers for the whole-year operations, and the
-- year's views and periods as the form sets a new year up.

insert into tlt (strunev, fejlec, evfuggo, realtabla) values ('EVEK', 'Könyvelési évek', 0, 1);

insert into mlt (strunev, field_name, field_type, field_len, field_dec, fejlec, lekfej, kezelfunk,
                 torzskapcs, torzsid, torzskod, torzsnev, torzsother, defaultpar, picturepar) values
    ('EVEK', 'evekid', 'I', 10, 0, 'Év sorszám', 'Sorszám', 'IN', '', '', '', '', '', '', ''),
    ('EVEK', 'ev', 'C', 5, 0, 'Év', 'Év', 'KJ', '', '', '', '', '', '', '9999X'),
    ('EVEK', 'zarval', 'L', 1, 0, 'Zárva', 'Zárva', '', '', '', '', '', '', '.F.', ''),
    ('EVEK', 'cretime', 'T', 8, 0, 'Nyitva', 'Nyitva', 'N', '', '', '', '', '', 'DATETIME()', ''),
    ('EVEK', 'zarvatime', 'T', 8, 0, 'Zárás ideje', 'Zárás ideje', '', '', '', '', '', '', '', ''),
    ('EVEK', 'creuser', 'I', 10, 0, 'Létrehozta', 'Létrehozta', 'N', 'users', 'userid', '', 'usernev', '', '', '');

-- The whole-year operations, reached from the form's right-click menu and by
-- the keys F9 V and F9 R.
insert into ebmenu (menunev, prgid, formname, parentid, bmp, todo, hotkey) values
    ('Egész év visszakönyvelése', 0, 'evek', 0, '', 'visszakonyvel', ''),
    ('Egész év újrakönyvelése', 0, 'evek', 0, '', 'ujrakonyvel', '');
insert into hotkeys (strunev, meoszlop, meprogram, mehotkey, mehotkey2, mehotkey3, mehotkey4) values
    ('evek', 'Egész év visszakönyvelése', 'visszakonyvel', null, 'V', '', 'F9 V'),
    ('evek', 'Egész év újrakönyvelése', 'ujrakonyvel', null, 'R', '', 'F9 R');

-- The closing period of 2026 runs into the next year.
update kidoszak set tol = '2027-01-01', ig = '2027-05-31' where konyvev = 1 and ho = 13;

-- Chart of accounts; 119 is valid only until 30 June and is not carried.
insert into sztukor (sztukorid, szsz, neve, gyujtojel, zaroszsz, afairany, konyvev, creuser, ervenyes) values
    (1, '311', 'Belföldi vevők', 'N', '', '', 1, 1, null),
    (2, '381', 'Pénztár', 'N', '', '', 1, 1, null),
    (3, '384', 'Elszámolási betétszámla', 'N', '', '', 1, 1, null),
    (4, '454', 'Belföldi szállítók', 'N', '', '', 1, 1, null),
    (5, '466', 'Előzetesen felszámított ÁFA', 'N', '', 'B', 1, 1, null),
    (6, '467', 'Fizetendő ÁFA', 'N', '', 'K', 1, 1, null),
    (7, '911', 'Belföldi árbevétel', 'N', '', '', 1, 1, '2026-12-31'),
    (8, '529', 'Egyéb szolgáltatások', 'N', '', '', 1, 1, null),
    (9, '119', 'Egyéb immateriális javak', 'N', '', '', 1, 1, '2026-06-30');

-- Posting codes: account ids of the 2026 chart; 0 = none.
insert into jogcim (jogcimid, jogcimkod, jogcimnev, fszszid, aszszid, elszszid, konyvev, ervenyes, creuser) values
    (1, 'BEV', 'Értékesítés árbevétele', 1, 7, 6, 1, null, 1),
    (2, 'SZOLG', 'Igénybe vett szolgáltatás', 8, 4, 5, 1, null, 1),
    (3, 'KESZP', 'Készpénzfelvétel', 2, 3, 0, 1, '2026-12-31', 1),
    (4, 'IMMAT', 'Immateriális javak beszerzése', 9, 4, 5, 1, '2026-06-30', 1);

-- A bank journal and a combined (Ö) cash journal.
insert into naplofej (naploid, konyvmod, naplotip, bkod, naplonev, fszsz, bankszamid, bizhosz, devizakod, ervenyes,
                      konyvev, fizmodid, naploszeml, creuser, zarva, sorszam, rgzsorszam, novekszik, csokken, egyenleg) values
    (1, 'N', 'B', '01', 'Bank napló', 3, 0, 10, 'HUF', '2026-12-31', 1, 0, '', 1, 'N', 3, 2, 150000, 40000, 110000),
    (2, 'Ö', 'P', '01', 'Pénztár napló (összevont)', 2, 0, 10, 'HUF', '2026-12-31', 1, 0, '', 1, 'I', 2, 1, 25000, 0, 25000);

insert into rgznaplo (rgzid, naploid, rgzneve, neve, creuser, zart, tetelszam, osszeg) values
    (1, 1, 'B0126-01-000', '', 1, 'N', 3, 190000),
    (2, 1, 'B0126-01-001', 'Február', 1, 'I', 0, 0),
    (3, 2, 'P0126-01-000', '', 1, 'N', 2, 25000);

-- Vouchers: tkjel 1 adds to the journal's increase, 0 to its decrease;
-- voucher 5 belongs to no batch.
insert into tetelfej (tetelfejid, rgzid, naploid, tkjel, konyvelve) values
    (1, 1, 1, 1, 'I'),
    (2, 1, 1, 0, 'I'),
    (3, 2, 1, 1, 'N'),
    (4, 3, 2, 1, 'I'),
    (5, null, 1, 0, 'N');
insert into tetelsor (tetelfejid, osszeg) values
    (1, 100000), (1, 50000),
    (2, 40000),
    (3, 30000),
    (4, 20000), (4, 5000),
    (5, 12000);

-- Cost centres: K03 closed on 30 September stays behind at the year opening.
insert into ktghely (ktghelyid, konyvev, ktgkod, ktgnev, ervenyes, creuser) values
    (1, 1, 'K01', 'Igazgatás', null, 1),
    (2, 1, 'K02', 'Értékesítés', '2026-12-31', 1),
    (3, 1, 'K03', 'Megszűnt raktár', '2026-09-30', 1);

-- Job numbers: M002 has no note of its own and keeps the column's default.
insert into munkszam (munkid, konyvev, mszkod, msznev, megjegyzes, ervenyes, creuser) values
    (1, 1, 'M001', 'Irodafelújítás', 'Első emelet', null, 1),
    (2, 1, 'M002', 'Őszi kiállítás', 'nincs', null, 1);

-- The views of 2026, as the booking-years form makes a year's views.
create view "vw_naplofej2026" as SELECT  * from "naplofej" WHERE ("naplofej".KonyvEv =1);
create view "vw_sztukor2026" as SELECT  * from "sztukor" WHERE ("sztukor".KonyvEv =1);
create view "vw_jogcim2026" as SELECT  * from "jogcim" WHERE ("jogcim".KonyvEv =1);
create view "vw_esztukor2026" as SELECT  * from "esztukor" WHERE ("esztukor".KonyvEv =1);
create view "vw_asztukor2026" as SELECT  * from "asztukor" WHERE ("asztukor".KonyvEv =1);
create view "vw_afa652026" as SELECT  * from "afa65" WHERE ("afa65".KonyvEv =1);
create view "fokkart_2026" as SELECT kkontir.Ho, kkontir.Tartozik, kkontir.Kovetel, kkontir.Tetelszam, sztukor.Szsz,
    sztukor.Neve FROM kkontir INNER JOIN sztukor ON kkontir.SztukorID = sztukor.SztukorID WHERE (sztukor.KonyvEv = 1);
create view "vw_ktghely2026" as SELECT  * from "ktghely" WHERE ("ktghely".KonyvEv =1);
create view "vw_munkszam2026" as SELECT  * from "munkszam" WHERE ("munkszam".KonyvEv =1);
