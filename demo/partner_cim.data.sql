-- The partner's address columns in the dictionary (the street through its
-- link to utcak), and an address in its own town for every demo partner.
insert into mlt (strunev, field_name, field_type, field_len, field_dec, fejlec, lekfej, kezelfunk,
                 torzskapcs, torzsid, torzskod, torzsnev, torzsother, defaultpar, picturepar) values
    ('PARTNER', 'utcaid', 'I', 10, 0, 'Utca', 'Utca', '', 'utcak', 'utcaid', '', 'utcanev', '', '', ''),
    ('PARTNER', 'hsz', 'C', 3, 0, 'Házszám', 'Hsz.', '', '', '', '', '', '', '', ''),
    ('PARTNER', 'hszf', 'C', 3, 0, 'Házszám vége', 'Hsz. vége', '', '', '', '', '', '', '', ''),
    ('PARTNER', 'epulet', 'C', 2, 0, 'Épület', 'Ép.', '', '', '', '', '', '', '', ''),
    ('PARTNER', 'lepcsohaz', 'C', 2, 0, 'Lépcsőház', 'Lph.', '', '', '', '', '', '', '', ''),
    ('PARTNER', 'emelet', 'C', 3, 0, 'Emelet', 'Em.', '', '', '', '', '', '', '', ''),
    ('PARTNER', 'ajto', 'C', 3, 0, 'Ajtó', 'Ajtó', '', '', '', '', '', '', '', '');

-- The streets' dictionary rows: the address block's pick list shows them
-- with these captions.
insert into tlt (strunev, fejlec, evfuggo, realtabla) values ('UTCAK', 'Utcák', 0, 1);

insert into mlt (strunev, field_name, field_type, field_len, field_dec, fejlec, lekfej, kezelfunk,
                 torzskapcs, torzsid, torzskod, torzsnev, torzsother, defaultpar, picturepar) values
    ('UTCAK', 'utcaid', 'I', 10, 0, 'Azonosító', 'Azon.', 'I', '', '', '', '', '', '', ''),
    ('UTCAK', 'utcanev', 'C', 60, 0, 'Utca', 'Utca', 'K', '', '', '', '', '', '', ''),
    ('UTCAK', 'varosid', 'I', 10, 0, 'Város', 'Város', '', '', '', '', '', '', '', '');

-- The streets of utcak are one per town, with the town's id as their own.
update partner set utcaid = varosid,
                   hsz = cast(partnerid % 90 + 1 as text),
                   emelet = case when partnerid % 3 = 0 then cast(partnerid % 9 + 1 as text) end,
                   ajto = case when partnerid % 3 = 0 then cast(partnerid % 12 + 1 as text) end;
