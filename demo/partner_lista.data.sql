-- The partner list: the search and the grid view on the form's right-click
-- menu, and 2 000 more partners to list, every family name with every given
-- name, P0201 to P2200. The family names make the search meet the double
-- letters (cs, dzs, gy, ny, sz, zs) and a "ch" beside "cs" (Kovách, Kovács).
insert into ebmenu (menunev, formname, todo) values
    ('Keresés', 'partnerek', 'find'),
    ('Egysoros', 'partnerek', 'grid_style');

with recursive
    sorszam(n) as (select 1 union all select n + 1 from sorszam where n < 2000),
    csaladnev(i, nev) as (values
        (0, 'Csonka'), (1, 'Cukor'), (2, 'Csizmadia'), (3, 'Csóka'), (4, 'Gulyás'), (5, 'Gyuris'),
        (6, 'Gyöngyösi'), (7, 'Győri'), (8, 'Nyitrai'), (9, 'Nyári'), (10, 'Sós'), (11, 'Soós'),
        (12, 'Szűcs'), (13, 'Szalai'), (14, 'Zsigmond'), (15, 'Zsoldos'), (16, 'Kovách'), (17, 'Dzsida'),
        (18, 'Lengyel'), (19, 'Hegyi'), (20, 'Bodnár'), (21, 'Fodor'), (22, 'Halász'), (23, 'Jakab'),
        (24, 'Katona'), (25, 'Lukács'), (26, 'Major'), (27, 'Orsós'), (28, 'Pintér'), (29, 'Sárközi'),
        (30, 'Tamás'), (31, 'Vincze'), (32, 'Vass'), (33, 'Antal'), (34, 'Bíró'), (35, 'Deák'),
        (36, 'Erdős'), (37, 'Fehér'), (38, 'Hajdú'), (39, 'Illés')),
    utonev(i, nev) as (values
        (0, 'Ábel'), (1, 'Ádám'), (2, 'Ágnes'), (3, 'Albert'), (4, 'Alíz'), (5, 'Andrea'),
        (6, 'András'), (7, 'Anikó'), (8, 'Attila'), (9, 'Balázs'), (10, 'Beáta'), (11, 'Bence'),
        (12, 'Csaba'), (13, 'Csilla'), (14, 'Dániel'), (15, 'Dóra'), (16, 'Edit'), (17, 'Eszter'),
        (18, 'Éva'), (19, 'Ferenc'), (20, 'Flóra'), (21, 'Gábor'), (22, 'Gergely'), (23, 'Gyöngyi'),
        (24, 'György'), (25, 'Henrik'), (26, 'Ildikó'), (27, 'Imre'), (28, 'Ivett'), (29, 'Izabella'),
        (30, 'János'), (31, 'Judit'), (32, 'Katalin'), (33, 'Klára'), (34, 'László'), (35, 'Lilla'),
        (36, 'Márk'), (37, 'Mónika'), (38, 'Nándor'), (39, 'Nóra'), (40, 'Olga'), (41, 'Orsolya'),
        (42, 'Péter'), (43, 'Réka'), (44, 'Sándor'), (45, 'Szilvia'), (46, 'Tamás'), (47, 'Tünde'),
        (48, 'Zoltán'), (49, 'Zsófia'))
insert into partner (kod, nev, varosid, hitelkeret, aktiv, cretime, creuser)
select printf('P%04d', 200 + n), c.nev || ' ' || u.nev, (n - 1) % 5 + 1, (n * 7) % 40 * 10000, 1,
       '2026-01-02 08:00:00', 1
from sorszam
join csaladnev c on c.i = (n - 1) / 50
join utonev u on u.i = (n - 1) % 50
order by n;
