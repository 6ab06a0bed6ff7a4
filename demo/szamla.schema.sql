-- Invoices: heads (SZAMLA) and their lines (SZAMLAT), for the linked head and
-- line forms and the query builder's examples.
create table szamla (
    szamlaid integer primary key autoincrement,
    szamlaszam varchar(10) collate nocase not null,
    partnerid int,
    datum date,
    fizhat date,
    osszeg decimal(12,2),
    megjegyz varchar(60),
    cretime datetime,
    creuser int
);

create table szamlat (
    tetelid integer primary key autoincrement,
    szamlaid int not null,
    megnevez varchar(40),
    menny decimal(10,2),
    egysegar decimal(12,2),
    ertek decimal(12,2),
    cretime datetime,
    creuser int
);

create index szamlat_szamlaid on szamlat (szamlaid);

create trigger tr_tablak_time_szamla_insert after insert on szamla begin
    update tablak set valtozott = strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime') where tablanev = 'SZAMLA';
end;
create trigger tr_tablak_time_szamla_update after update on szamla begin
    update tablak set valtozott = strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime') where tablanev = 'SZAMLA';
end;
create trigger tr_tablak_time_szamla_delete after delete on szamla begin
    update tablak set valtozott = strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime') where tablanev = 'SZAMLA';
end;
create trigger tr_tablak_time_szamlat_insert after insert on szamlat begin
    update tablak set valtozott = strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime') where tablanev = 'SZAMLAT';
end;
create trigger tr_tablak_time_szamlat_update after update on szamlat begin
    update tablak set valtozott = strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime') where tablanev = 'SZAMLAT';
end;
create trigger tr_tablak_time_szamlat_delete after delete on szamlat begin
    update tablak set valtozott = strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime') where tablanev = 'SZAMLAT';
end;
