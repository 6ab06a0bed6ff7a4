-- The towns' dictionary rows: the partner's town lookup lists them with
-- these captions, in the order of their ids.
insert into tlt (strunev, fejlec, evfuggo, realtabla) values ('VAROSOK', 'Városok', 0, 1);

insert into mlt (strunev, field_name, field_type, field_len, field_dec, fejlec, lekfej, kezelfunk,
                 torzskapcs, torzsid, torzskod, torzsnev, torzsother, defaultpar, picturepar) values
    ('VAROSOK', 'varosid', 'I', 10, 0, 'Azonosító', 'Azon.', 'I', '', '', '', '', '', '', ''),
    ('VAROSOK', 'varosnev', 'C', 40, 0, 'Város', 'Város', 'K', '', '', '', '', '', '', ''),
    ('VAROSOK', 'varosirsz', 'C', 10, 0, 'Irányítószám', 'Irsz.', '', '', '', '', '', '', '', ''),
    ('VAROSOK', 'kerulet', 'C', 10, 0, 'Kerület', 'Ker.', '', '', '', '', '', '', '', ''),
    ('VAROSOK', 'orszagid', 'I', 10, 0, 'Ország', 'Ország', '', '', '', '', '', '', '', '');
