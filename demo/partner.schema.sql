-- Partners and the petty cash: the demo module's data-entry forms
-- ("Partnerek", "Pénztár"). The petty cash is year-dependent: its forms read
-- the view of the booking year.
create table partner (
    partnerid integer primary key autoincrement,
    kod varchar(10) collate nocase not null,
    nev varchar(60) not null,
    varosid int,
    hitelkeret decimal(12,2) not null default 0,
    aktiv bit not null default 0,
    cretime datetime,
    creuser int
);

create table penztar (
    penztarid integer primary key autoincrement,
    konyvev int not null,
    bizszam varchar(10) collate nocase not null,
    datum date,
    partnerid int,
    osszeg decimal(12,2) not null default 0,
    megjegyz varchar(60),
    cretime datetime,
    creuser int
);

create view vw_PENZTAR2026 as select * from penztar where konyvev = 2026;

create trigger tr_tablak_time_partner_insert after insert on partner begin
    update tablak set valtozott = strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime') where tablanev = 'PARTNER';
end;
create trigger tr_tablak_time_partner_update after update on partner begin
    update tablak set valtozott = strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime') where tablanev = 'PARTNER';
end;
create trigger tr_tablak_time_partner_delete after delete on partner begin
    update tablak set valtozott = strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime') where tablanev = 'PARTNER';
end;
create trigger tr_tablak_time_penztar_insert after insert on penztar begin
    update tablak set valtozott = strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime') where tablanev = 'PENZTAR';
end;
create trigger tr_tablak_time_penztar_update after update on penztar begin
    update tablak set valtozott = strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime') where tablanev = 'PENZTAR';
end;
create trigger tr_tablak_time_penztar_delete after delete on penztar begin
    update tablak set valtozott = strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime') where tablanev = 'PENZTAR';
end;
