-- The ledger's master data by booking year (konyvev = evek.evekid), as the
-- year opening carries it; ervenyes empty = open.
create table naplofej (
    naploid integer primary key autoincrement,
    konyvmod char(1),
    naplotip char(1) collate nocase,
    bkod varchar(10) collate nocase,
    naplonev varchar(60),
    fszsz int,
    bankszamid int,
    bizhosz int,
    devizakod varchar(3),
    ervenyes date,
    konyvev int,
    fizmodid int,
    naploszeml varchar(60),
    creuser int,
    cretime datetime default current_timestamp,
    zarva char(1) default 'N',
    sorszam int default 0,
    rgzsorszam int default 0,
    novekszik decimal(14,2) default 0,
    csokken decimal(14,2) default 0,
    egyenleg decimal(14,2) default 0
);

create table sztukor (
    sztukorid integer primary key autoincrement,
    szsz varchar(10) collate nocase,
    neve varchar(60),
    gyujtojel char(1),
    zaroszsz varchar(10),
    afairany char(1),
    konyvev int,
    creuser int,
    cretime datetime default current_timestamp,
    ervenyes date
);

create table jogcim (
    jogcimid integer primary key autoincrement,
    jogcimkod varchar(10) collate nocase,
    jogcimnev varchar(60),
    fszszid int default 0,
    aszszid int default 0,
    elszszid int default 0,
    konyvev int,
    ervenyes date,
    creuser int,
    cretime datetime default current_timestamp
);

create table esztukor (
    esztukorid integer primary key autoincrement,
    sztukorid int,
    konyvev int,
    megjegyzes varchar(60)
);

create table asztukor (
    asztukorid integer primary key autoincrement,
    sztukorid int,
    konyvev int,
    megjegyzes varchar(60)
);

create table rgznaplo (
    rgzid integer primary key autoincrement,
    naploid int,
    rgzneve varchar(20),
    neve varchar(60),
    creuser int,
    cretime datetime default current_timestamp,
    zart char(1) default 'N',
    tetelszam int default 0,
    osszeg decimal(14,2) default 0
);

create table tetelfej (
    tetelfejid integer primary key autoincrement,
    rgzid int,
    naploid int,
    tkjel bit default 0,
    konyvelve char(1) default 'N'
);

create table tetelsor (
    tetelsorid integer primary key autoincrement,
    tetelfejid int,
    osszeg decimal(14,2) default 0
);

create table ktghely (
    ktghelyid integer primary key autoincrement,
    konyvev int,
    ktgkod varchar(10) collate nocase,
    ktgnev varchar(60),
    ervenyes date,
    creuser int,
    cretime datetime default current_timestamp
);

create table munkszam (
    munkid integer primary key autoincrement,
    konyvev int,
    mszkod varchar(10) collate nocase,
    msznev varchar(60),
    megjegyzes varchar(60) default 'nincs',
    ervenyes date,
    creuser int,
    cretime datetime default current_timestamp
);
