-- Tables the system update seeds and the views it makes read. Made only
-- where no other part of the demo has made them.

create table if not exists ebgrafik (
    grafid integer primary key autoincrement,
    duma varchar(60), cim varchar(100), programok varchar(60), sqlkod text, fejlec varchar(254),
    keltkell bit, dijzkell bit, tema int, sor_oszlop int, graf_type int,
    mtitlex varchar(60), mtitley varchar(60), mtitlez varchar(60), need_cross bit, szuralias varchar(30)
);

create table if not exists ebcimlet (
    ebcimletid integer primary key autoincrement,
    devizaid int not null,
    cimlet decimal(12,2)
);

create table if not exists afak (
    afaid integer primary key autoincrement,
    afanev varchar(40) collate nocase not null,
    irany char(1),
    szaz decimal(5,2)
);

create table if not exists kapcstip (
    kapcstid integer primary key autoincrement,
    kapcstnev varchar(40) collate nocase not null
);

create table if not exists deviza (
    devizaid integer primary key autoincrement,
    devizajel varchar(5) collate nocase not null,
    devizanev varchar(40),
    szlaround int
);

create table if not exists fizmodok (
    fizmodid integer primary key autoincrement,
    fizkod char(1) collate nocase not null,
    fizneve varchar(40), kerekit char(1), fizrov varchar(10), fizhatar int, banki char(1), fizturelem int
);

create table if not exists eszkmozg (
    eszkmozgid integer primary key autoincrement,
    eszkmnev varchar(60),
    irany char(1)
);

create table if not exists merleg (
    merlegid integer primary key autoincrement,
    sorid int, jel varchar(10), nev varchar(100), felosz bit, vastag bit, oldal varchar(5),
    szszamok varchar(254), kiv_szszam varchar(254), gyujtes varchar(254), halmoz int, tvk varchar(10),
    kulonben int, elojel varchar(5), merleg bit, lap int
);

create table if not exists merlegmt (
    merlegmtid integer primary key autoincrement,
    nev1 varchar(100), oszto varchar(60), hanyados varchar(60), osztas bit,
    mi1 varchar(10), sor1 varchar(10), mi2 varchar(10), sor2 varchar(10), s100 bit
);

create table if not exists naplofej (
    naploid integer primary key autoincrement,
    naplonev varchar(60),
    naplotip char(1) collate nocase,
    bkod varchar(10) collate nocase,
    konyvev int,
    konyvmod char(1),
    zarva char(1) default 'N',
    novekszik decimal(14,2) default 0,
    csokken decimal(14,2) default 0,
    egyenleg decimal(14,2) default 0
);

create table if not exists sztukor (
    sztukorid integer primary key autoincrement,
    szsz varchar(10) collate nocase,
    neve varchar(60),
    konyvev int
);

create table if not exists kkontir (
    kkontirid integer primary key autoincrement,
    sztukorid int, ho int, tartozik decimal(14,2), kovetel decimal(14,2), tetelszam int
);

create table if not exists ktghely (
    ktghelyid integer primary key autoincrement,
    konyvev int,
    ktgkod varchar(10) collate nocase,
    ktgnev varchar(60)
);

create table if not exists munkszam (
    munkszamid integer primary key autoincrement,
    konyvev int,
    mszkod varchar(10) collate nocase,
    msznev varchar(60)
);

create table if not exists afa65 (
    afa65id integer primary key autoincrement,
    konyvev int,
    sor varchar(10),
    osszeg decimal(14,2)
);
