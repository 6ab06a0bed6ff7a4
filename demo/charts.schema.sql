-- The chart definitions of the module programs' chart forms, with the result
-- of each chart's last collection.
create table if not exists ebgrafik (
    grafid integer primary key autoincrement,
    duma varchar(60), cim varchar(100), programok varchar(60), sqlkod text, fejlec varchar(254),
    keltkell bit, dijzkell bit, tema int, sor_oszlop int, graf_type int,
    mtitlex varchar(60), mtitley varchar(60), mtitlez varchar(60), need_cross bit, szuralias varchar(30),
    last_leker datetime, last_ered text, last_kelt1 date, last_kelt2 date, lastSzurID int
);
