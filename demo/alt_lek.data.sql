-- The report elements every stored query shares, and one stored query on the
-- invoice heads: "Nagy vagy korai számlák", the invoices of at least 20 000
-- or dated up to 31 January 2026, by amount, largest first. Kinds: S table level
-- (the header of the query on its level-1 row), F condition (`pagebreak` true:
-- "Vagy" to the next one), M field, T report element.
insert into alt_lek (sorszam, fileazon, rendszer, field_name, fontname, fontsize, fontbold, fontwidth, alighment) values
    (1, 'DEFAULT', 'T', 'TITLE', 'Arial', 14, 1, 3, 3),
    (2, 'DEFAULT', 'T', 'DATE', 'Arial', 8, 0, 3, 1),
    (3, 'DEFAULT', 'T', 'HEADER', 'Arial', 10, 1, 3, 1),
    (4, 'DEFAULT', 'T', 'FIELD', 'Courier New', 10, 0, 3, 1);

insert into alt_lek (sorszam, fileazon, rendszer, strunev, field_type, fejlec, width, gen_ertek, totaltype, totaltype2,
                     asc_desc, pozjel) values
    (10, 'SZAMLA_NAGY', 'S', 'SZAMLA', 'I', 'Számlák', 1, 'Nagy vagy korai számlák', 1, 1, 1, '0');

insert into alt_lek (sorszam, fileazon, rendszer, strunev, field_name, field_type, fejlec, rel, ertek, pagebreak) values
    (20, 'SZAMLA_NAGY', 'F', 'SZAMLA', 'osszeg', 'N', 'Összeg', ')', '20000', 1),
    (21, 'SZAMLA_NAGY', 'F', 'SZAMLA', 'datum', 'D', 'Kelte', '(', '2026.01.31', 0);

insert into alt_lek (sorszam, fileazon, rendszer, strunev, field_name, field_type, pozjel, fejlec, lekfej, picturepar,
                     fontname, fontsize, fontwidth, width, alighment, asc_desc, rel) values
    (30, 'SZAMLA_NAGY', 'M', 'SZAMLA', 'szamlaszam', 'C', 'A', 'Számlaszám', 'Számlaszám', '', 'Courier New', 10, 3, 10525, 0, 0, ''),
    (31, 'SZAMLA_NAGY', 'M', 'SZAMLA', 'datum', 'D', 'B', 'Kelte', 'Kelte', '', 'Courier New', 10, 3, 10525, 0, 0, ''),
    (32, 'SZAMLA_NAGY', 'M', 'SZAMLA', 'osszeg', 'N', 'C', 'Összeg', 'Összeg', '', 'Courier New', 10, 3, 12630, 2, 1, 'A');
