-- The demo module's charts (program 7): the monthly turnover of the invoices
-- for a date range, the turnover of the partners of a town chosen from the
-- list, and the first partners' turnover by month, cross-tabulated.
insert into ebgrafik (duma, cim, programok, sqlkod, fejlec, keltkell, dijzkell, tema, sor_oszlop, graf_type,
                      mtitlex, mtitley, mtitlez, need_cross, szuralias) values
    ('A kiállított számlák összege hónaponként, a megadott időszakban.', 'Havi forgalom', '7',
     'select month(datum) as ho, sum(osszeg) as forgalom from szamla where datum between ?kelt1 and ?kelt2 group by month(datum) order by 1',
     'Hónap,Forgalom', 1, 0, 0, 1, 51, 'Hónap', 'Forint', '', 0, ''),
    ('A választott város partnereinek forgalma.', 'Forgalom városonként', '7',
     'select p.nev, sum(s.osszeg) as forgalom from szamla s join partner p on p.partnerid = s.partnerid where p.varosid = ?szuro.idx group by p.nev order by 2 desc',
     'Partner,Forgalom', 0, 1, 0, 1, 57, 'Partner', 'Forint', '', 0, 'szuro'),
    ('Az első öt partner forgalma havonta.', 'Partnerek havonta', '7',
     'select p.nev, month(s.datum) as ho, sum(s.osszeg) as osszeg from szamla s join partner p on p.partnerid = s.partnerid where s.partnerid <= 5 group by p.nev, month(s.datum) order by 1, 2',
     'Partner', 0, 0, 0, 1, 52, 'Partner', 'Forint', '', 1, '');

-- The yearly local turnover tables forg2024.dbf and forg2025.dbf of the demo
-- folder, described for the query builder's several-file mode.
insert into tlt (strunev, fejlec, evfuggo, realtabla) values ('FORG', 'Éves forgalom (helyi táblák)', 0, 0);
insert into mlt (strunev, field_name, field_type, field_len, field_dec, fejlec, lekfej, kezelfunk,
                 torzskapcs, torzsid, torzskod, torzsnev, torzsother, defaultpar, picturepar) values
    ('FORG', 'kod', 'C', 10, 0, 'Partnerkód', 'Kód', '', '', '', '', '', '', '', ''),
    ('FORG', 'nev', 'C', 40, 0, 'Partner neve', 'Név', '', '', '', '', '', '', '', ''),
    ('FORG', 'datum', 'D', 8, 0, 'Dátum', 'Dátum', '', '', '', '', '', '', '', ''),
    ('FORG', 'osszeg', 'N', 12, 2, 'Összeg', 'Összeg', '', '', '', '', '', '', '', '999,999,999.99');
