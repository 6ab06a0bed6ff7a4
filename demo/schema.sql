-- The demo database: the SQL tables of the system in SQLite, for working
-- without a server. Names that the system looks up by name compare without
-- regard to letter case (COLLATE NOCASE), as SQL Server does.
-- Date-times are text 'YYYY-MM-DD HH:MM:SS', dates 'YYYY-MM-DD'.

-- Users, groups and their rights per program.
create table ugroup (
    ugroupid integer primary key autoincrement,
    ugroupnev varchar(40) collate nocase not null
);

create table users (
    userid integer primary key autoincrement,
    usernev varchar(40) collate nocase not null unique,
    password varchar(254),            -- enciphered password stream
    stepin char(1) not null default 'I', -- 'N' banned, 'I' may log in
    szemelyid int,
    ugroupid int,
    laststepin datetime
);

create table jog_prg (
    jog_prgid integer primary key autoincrement,
    userid int not null,
    prgid int not null,               -- 0: the launcher
    statusz char(1) not null default 'E',
    jogok varchar(254),               -- enciphered rights stream
    lastin datetime
);

create table programs (
    prgid int primary key,
    prgname varchar(8) collate nocase not null,
    prgtitle varchar(60),
    prgzip image,
    prgtime datetime,
    png image,
    pngname varchar(60),
    prgujdons text
);

create table stations (
    stationid integer primary key autoincrement,
    stationnev varchar(60) not null
);

create table ebforms (
    formid integer primary key autoincrement,
    formnev varchar(40) collate nocase not null,
    prgid int
);

create table ebmenu (
    menuid integer primary key autoincrement,
    menunev varchar(60),
    prgid int,
    formname varchar(40) collate nocase,
    parentid int,
    bmp varchar(40),
    todo varchar(40),
    hotkey varchar(20)
);

create table hotkeys (
    meid integer primary key autoincrement,
    strunev varchar(30) collate nocase not null,
    meoszlop varchar(60),
    meprogram varchar(40) collate nocase,
    mehotkey int,
    mehotkey2 char(1),
    mehotkey3 char(1),
    mehotkey4 varchar(20)
);

create table szinek (
    szinekid integer primary key autoincrement,
    userid int not null,
    readb int, writeb int, readf int, writef int, activeb int, activef int,
    fontsize int,
    fontname varchar(40)
);

-- Booking years and their periods.
create table evek (
    evekid integer primary key autoincrement,
    ev varchar(5) collate nocase not null,
    zarval bit not null default 0,
    cretime datetime,
    zarvatime datetime,
    creuser int
);

create table kidoszak (
    kidoszakid integer primary key autoincrement,
    konyvev int not null,
    ho int not null,
    tol date,
    ig date,
    zart char(1) not null default 'N'
);

-- Settings: firm-wide rows, and per-user rows with a default that a user's
-- own value overrides.
create table setup (
    setupid integer primary key autoincrement,
    setupnev varchar(80),
    ertek varchar(254),
    ertekek varchar(254),
    setuptip char(1),
    setupprg int,
    setuplap int,
    lapsor int
);

create table usetup (
    setupid integer primary key autoincrement,
    setupnev varchar(80),
    ertekdef varchar(254),
    ertekek varchar(254),
    setuptip char(1),
    setupprg int,
    setuplap int,
    lapsor int
);

create table usetupert (
    userid int not null,
    setupid int not null,
    ertek varchar(254),
    primary key (userid, setupid)
);

-- The change register of the cached tables; the triggers below stamp it.
create table tablak (
    tablakid integer primary key autoincrement,
    tablanev varchar(30) collate nocase not null unique,
    valtozott datetime
);

-- The data dictionary.
create table tlt (
    tltid integer primary key autoincrement,
    strunev varchar(8) collate nocase not null,
    fejlec varchar(60),
    evfuggo bit not null default 0,
    realtabla bit not null default 1
);

create table mlt (
    sltid integer primary key autoincrement,
    strunev varchar(8) collate nocase not null,
    field_name varchar(10) collate nocase not null,
    field_type char(1),
    field_len int,
    field_dec int,
    fejlec varchar(60),
    lekfej varchar(60),
    kezelfunk varchar(20),
    torzskapcs varchar(30),
    torzsid varchar(30),
    torzskod varchar(30),
    torzsnev varchar(30),
    torzsother varchar(254),
    torzshely char(1),
    defaultpar varchar(254),
    picturepar varchar(60),
    ertekmezo varchar(254),
    validpar text,
    inicpar text,
    inic text,
    sorrend int,
    comment varchar(254)
);

-- Firm, people, places.
create table ceg (
    cegid integer primary key autoincrement,
    cegnev varchar(60) collate nocase not null,
    cim varchar(100),
    adoszam varchar(20)
);

create table szemely (
    szemelyid integer primary key autoincrement,
    szeneve varchar(60) collate nocase not null,
    szuletett date,
    nevnapnap int,
    nevnapho int,
    kilepett date
);

create table orszag (
    orszagid integer primary key autoincrement,
    orszagnev varchar(40) collate nocase not null,
    abevkod varchar(4),
    irszpict varchar(10)
);

create table varosok (
    varosid integer primary key autoincrement,
    varosnev varchar(40) collate nocase not null,
    varosirsz varchar(10),
    kerulet varchar(10),
    orszagid int
);

create table utcak (
    utcaid integer primary key autoincrement,
    utcanev varchar(60) collate nocase not null,
    varosid int
);

-- Stored reports and documentation.
create table ebriport (
    riportid integer primary key autoincrement,
    riportnev varchar(40) collate nocase not null,
    frx image
);

create table uriport (
    uriportid integer primary key autoincrement,
    uriportnev varchar(40) collate nocase not null,
    frx image,
    frt image
);

create table ebdocok (
    ebdocokid integer primary key autoincrement,
    neve varchar(80) collate nocase not null,
    docneve varchar(80),
    docfiletxt image
);

-- Documents, their security groups and routing.
create table docfej (
    docid integer primary key autoincrement,
    docneve varchar(100),
    docsecid int
);

create table docsor (
    docsorid integer primary key autoincrement,
    docid int not null,
    dokumentum image,
    dokumentxt image,
    filenev varchar(100)
);

create table DOCSECGR (
    docsecid integer primary key autoincrement,
    docsecnev varchar(60),
    docsectip char(1)
);

create table DOCSECSR (
    docsecsrid integer primary key autoincrement,
    docsecid int not null,
    userid int not null,
    letiltva char(1) not null default 'N'
);

create table docnez (
    docnezid integer primary key autoincrement,
    docid int not null,
    userid int not null,
    creuser int,
    lathatja bit not null default 1,
    alair bit not null default 0,
    visszakap bit,
    nemenyem bit,
    megtilt bit,
    kapcstipus varchar(20),
    kapcsolid int,
    megjegyz varchar(254)
);

-- Letters and complaints the to-do list reminds of.
create table levelekb (
    levelekbid integer primary key autoincrement,
    felelos int,
    hatarido date,
    statusz char(1),
    valaszkell bit not null default 0,
    kelt date,
    leviktszab varchar(30),
    targy varchar(100),
    docid int
);

create table reklamal (
    reklamalid integer primary key autoincrement,
    creuser int,
    reklirany char(1),
    ugyzart char(1),
    lkelt date,
    vevoid int,
    reklszoveg varchar(254)
);

-- The audit log, written through sp_history_insert.
create table history (
    histid integer primary key autoincrement,
    userid int,
    tablaid int,
    rekordid int,
    mikor datetime,
    esemeny char(1)
);

create table historys (
    historysid integer primary key autoincrement,
    histid int not null,
    mltid int,
    regitartal varchar(254)
);

-- Change stamps of the cached tables (tr_tablak_time_<table> on the server):
-- every insert, update or delete stamps the table's row of tablak.
create trigger tr_tablak_time_tlt_insert after insert on tlt begin
    update tablak set valtozott = strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime') where tablanev = 'TLT';
end;
create trigger tr_tablak_time_tlt_update after update on tlt begin
    update tablak set valtozott = strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime') where tablanev = 'TLT';
end;
create trigger tr_tablak_time_tlt_delete after delete on tlt begin
    update tablak set valtozott = strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime') where tablanev = 'TLT';
end;
create trigger tr_tablak_time_mlt_insert after insert on mlt begin
    update tablak set valtozott = strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime') where tablanev = 'MLT';
end;
create trigger tr_tablak_time_mlt_update after update on mlt begin
    update tablak set valtozott = strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime') where tablanev = 'MLT';
end;
create trigger tr_tablak_time_mlt_delete after delete on mlt begin
    update tablak set valtozott = strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime') where tablanev = 'MLT';
end;
create trigger tr_tablak_time_hotkeys_insert after insert on hotkeys begin
    update tablak set valtozott = strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime') where tablanev = 'HOTKEYS';
end;
create trigger tr_tablak_time_hotkeys_update after update on hotkeys begin
    update tablak set valtozott = strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime') where tablanev = 'HOTKEYS';
end;
create trigger tr_tablak_time_hotkeys_delete after delete on hotkeys begin
    update tablak set valtozott = strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime') where tablanev = 'HOTKEYS';
end;
create trigger tr_tablak_time_ceg_insert after insert on ceg begin
    update tablak set valtozott = strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime') where tablanev = 'CEG';
end;
create trigger tr_tablak_time_ceg_update after update on ceg begin
    update tablak set valtozott = strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime') where tablanev = 'CEG';
end;
create trigger tr_tablak_time_ceg_delete after delete on ceg begin
    update tablak set valtozott = strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime') where tablanev = 'CEG';
end;
create trigger tr_tablak_time_varosok_insert after insert on varosok begin
    update tablak set valtozott = strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime') where tablanev = 'VAROSOK';
end;
create trigger tr_tablak_time_varosok_update after update on varosok begin
    update tablak set valtozott = strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime') where tablanev = 'VAROSOK';
end;
create trigger tr_tablak_time_varosok_delete after delete on varosok begin
    update tablak set valtozott = strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime') where tablanev = 'VAROSOK';
end;
create trigger tr_tablak_time_utcak_insert after insert on utcak begin
    update tablak set valtozott = strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime') where tablanev = 'UTCAK';
end;
create trigger tr_tablak_time_utcak_update after update on utcak begin
    update tablak set valtozott = strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime') where tablanev = 'UTCAK';
end;
create trigger tr_tablak_time_utcak_delete after delete on utcak begin
    update tablak set valtozott = strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime') where tablanev = 'UTCAK';
end;
create trigger tr_tablak_time_evek_insert after insert on evek begin
    update tablak set valtozott = strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime') where tablanev = 'EVEK';
end;
create trigger tr_tablak_time_evek_update after update on evek begin
    update tablak set valtozott = strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime') where tablanev = 'EVEK';
end;
create trigger tr_tablak_time_evek_delete after delete on evek begin
    update tablak set valtozott = strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime') where tablanev = 'EVEK';
end;
create trigger tr_tablak_time_ebriport_insert after insert on ebriport begin
    update tablak set valtozott = strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime') where tablanev = 'EBRIPORT';
end;
create trigger tr_tablak_time_ebriport_update after update on ebriport begin
    update tablak set valtozott = strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime') where tablanev = 'EBRIPORT';
end;
create trigger tr_tablak_time_ebriport_delete after delete on ebriport begin
    update tablak set valtozott = strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime') where tablanev = 'EBRIPORT';
end;
create trigger tr_tablak_time_uriport_insert after insert on uriport begin
    update tablak set valtozott = strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime') where tablanev = 'URIPORT';
end;
create trigger tr_tablak_time_uriport_update after update on uriport begin
    update tablak set valtozott = strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime') where tablanev = 'URIPORT';
end;
create trigger tr_tablak_time_uriport_delete after delete on uriport begin
    update tablak set valtozott = strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime') where tablanev = 'URIPORT';
end;
create trigger tr_tablak_time_ebdocok_insert after insert on ebdocok begin
    update tablak set valtozott = strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime') where tablanev = 'EBDOCOK';
end;
create trigger tr_tablak_time_ebdocok_update after update on ebdocok begin
    update tablak set valtozott = strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime') where tablanev = 'EBDOCOK';
end;
create trigger tr_tablak_time_ebdocok_delete after delete on ebdocok begin
    update tablak set valtozott = strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime') where tablanev = 'EBDOCOK';
end;
