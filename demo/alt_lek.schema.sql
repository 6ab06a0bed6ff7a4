-- Stored queries kept on the server: the columns of a query file (no
-- hand-written statement), the query id `fileazon` ('DEFAULT' rows belong to
-- every query) and the row sequence `sorszam`, which orders the rows (the
-- conditions' connectors depend on it).
create table alt_lek (
    sorszam integer primary key,
    fileazon varchar(40) not null,
    rendszer char(1) not null,
    strunev char(8),
    field_name char(10),
    field_type char(1),
    pozjel char(1),
    fejlec varchar(60),
    lekfej varchar(60),
    picturepar varchar(60),
    _group char(1),
    fontname varchar(25),
    fontsize int,
    fontbold int,
    fontitalic int,
    fontunder int,
    fontstrike int,
    width int,
    fontwidth int,
    alighment int,
    interval int,
    asc_desc int,
    noreprint bit,
    totaltype int,
    totaltype2 int,
    resetpage bit,
    pagebreak bit,
    generalt bit,
    rel char(1),
    ertek varchar(50),
    gen_mezo bit,
    gen_ertek varchar(50)
);

create index alt_lek_fileazon on alt_lek (fileazon, sorszam);
