-- 300 invoices of 2026 to the first 40 partners, three lines each; a head's
-- amount is the sum of its lines.
insert into tablak (tablanev) values ('SZAMLA'), ('SZAMLAT');

insert into tlt (strunev, fejlec, evfuggo, realtabla) values
    ('SZAMLA', 'Számlák', 0, 1),
    ('SZAMLAT', 'Számlatételek', 0, 1);

insert into mlt (strunev, field_name, field_type, field_len, field_dec, fejlec, lekfej, kezelfunk,
                 torzskapcs, torzsid, torzskod, torzsnev, torzsother, defaultpar, picturepar) values
    ('SZAMLA', 'szamlaid', 'I', 10, 0, 'Számla azonosító', 'Azon.', 'I-', '', '', '', '', '', '', ''),
    ('SZAMLA', 'szamlaszam', 'C', 10, 0, 'Számlaszám', 'Számlaszám', 'AU', '', '', '', '', '', '', ''),
    ('SZAMLA', 'partnerid', 'I', 10, 0, 'Partner', 'Partner', 'K', 'partner', 'partnerid', 'kod', 'nev', '', '', ''),
    ('SZAMLA', 'datum', 'D', 8, 0, 'Kelte', 'Kelte', 'K', '', '', '', '', '', '&DATE()', ''),
    ('SZAMLA', 'fizhat', 'D', 8, 0, 'Fizetési határidő', 'Fiz.hat.', '', '', '', '', '', '', '', ''),
    ('SZAMLA', 'osszeg', 'N', 12, 2, 'Összeg', 'Összeg', 'N', '', '', '', '', '', '', ''),
    ('SZAMLA', 'megjegyz', 'C', 60, 0, 'Megjegyzés', 'Megjegyzés', '', '', '', '', '', '', '', ''),
    ('SZAMLA', 'cretime', 'T', 8, 0, 'Rögzítve', 'Rögzítve', 'N', '', '', '', '', '', '', ''),
    ('SZAMLA', 'creuser', 'I', 10, 0, 'Rögzítő', 'Rögzítő', 'N', '', '', '', '', '', '', ''),
    ('SZAMLAT', 'tetelid', 'I', 10, 0, 'Tétel azonosító', 'Azon.', 'I-', '', '', '', '', '', '', ''),
    ('SZAMLAT', 'szamlaid', 'I', 10, 0, 'Számla', 'Számla', '-', 'szamla', 'szamlaid', 'szamlaszam', 'datum', '', '', ''),
    ('SZAMLAT', 'megnevez', 'C', 40, 0, 'Megnevezés', 'Megnevezés', 'K', '', '', '', '', '', '', ''),
    ('SZAMLAT', 'menny', 'N', 10, 2, 'Mennyiség', 'Menny.', 'K', '', '', '', '', '', '1', ''),
    ('SZAMLAT', 'egysegar', 'N', 12, 2, 'Egységár', 'Egységár', 'K', '', '', '', '', '', '', ''),
    ('SZAMLAT', 'ertek', 'N', 12, 2, 'Érték', 'Érték', 'N', '', '', '', '', '', '', ''),
    ('SZAMLAT', 'cretime', 'T', 8, 0, 'Rögzítve', 'Rögzítve', 'N', '', '', '', '', '', '', ''),
    ('SZAMLAT', 'creuser', 'I', 10, 0, 'Rögzítő', 'Rögzítő', 'N', '', '', '', '', '', '', '');

with recursive n(i) as (select 1 union all select i + 1 from n where i < 300)
insert into szamla (szamlaszam, partnerid, datum, fizhat, osszeg, megjegyz, cretime, creuser)
select printf('SZ%05d', i), 1 + (i * 7) % 40, date('2026-01-01', '+' || ((i * 11) % 360) || ' days'),
       date('2026-01-01', '+' || ((i * 11) % 360 + 8) || ' days'), 0, '', '2026-01-02 08:00:00', 1
from n;

with recursive n(i) as (select 0 union all select i + 1 from n where i < 899)
insert into szamlat (szamlaid, megnevez, menny, egysegar, ertek, cretime, creuser)
select 1 + i / 3, case i % 3 when 0 then 'Irodaszer' when 1 then 'Nyomtatópapír' else 'Szállítás' end,
       1 + i % 5, 500 + (i % 7) * 250, (1 + i % 5) * (500 + (i % 7) * 250), '2026-01-02 08:00:00', 1
from n;

update szamla set osszeg = (select sum(ertek) from szamlat where szamlat.szamlaid = szamla.szamlaid);
