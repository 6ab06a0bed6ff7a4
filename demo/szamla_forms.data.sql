-- The invoice forms of the demo module ("Számlák" and its lines): the
-- invoices of the year before, the forms' right-click menus, and the
-- administrator's recent work on them, dated from the day the database is
-- made. Loaded after szamla.data.sql, whose dictionary rows it needs.

-- 60 invoices of 2025, two lines each.
with recursive n(i) as (select 1 union all select i + 1 from n where i < 60)
insert into szamla (szamlaszam, partnerid, datum, fizhat, osszeg, megjegyz, cretime, creuser)
select printf('SZ25%04d', i), 1 + (i * 3) % 40, date('2025-01-01', '+' || ((i * 6) % 360) || ' days'),
       date('2025-01-01', '+' || ((i * 6) % 360 + 15) || ' days'), 0, 'Előző évi', '2025-01-02 08:00:00', 1
from n;

insert into szamlat (szamlaid, megnevez, menny, egysegar, ertek, cretime, creuser)
select s.szamlaid, l.megnevez, l.menny, l.egysegar, l.menny * l.egysegar, s.cretime, 1
from szamla s
cross join (select 'Karbantartás' as megnevez, 2 as menny, 8000 as egysegar
            union all select 'Alkatrész', 1, 12500) l
where s.szamlaszam like 'SZ25%';

update szamla set osszeg = (select sum(ertek) from szamlat t where t.szamlaid = szamla.szamlaid)
where szamlaszam like 'SZ25%';

-- Right-click menus of both forms: moving, the lines, the records touched lately.
insert into ebmenu (menunev, prgid, formname, parentid, bmp, todo)
select m.menunev, 7, f.formname, 0, '', m.todo
from (select 'szamlak' as formname union all select 'szamlatetelek') f
cross join (select 1 as sorrend, 'Első' as menunev, 'top_row' as todo
            union all select 2, 'Előző', 'previous_row'
            union all select 3, 'Következő', 'next_row'
            union all select 4, 'Utolsó', 'bottom_row'
            union all select 5, 'Tételek', 'sor_form'
            union all select 6, 'Előző érintett', 'previous_rekord'
            union all select 7, 'Következő érintett', 'next_rekord') m
order by f.formname desc, m.sorrend;

-- What the administrator did with invoices yesterday and today.
insert into history (userid, tablaid, rekordid, mikor, esemeny)
select 1, (select tltid from tlt where strunev = 'SZAMLA'), h.rekordid,
       datetime('now', 'localtime', h.mikor), h.esemeny
from (select 12 as rekordid, '-1 day' as mikor, 'S' as esemeny
      union all select 40, '-1 day', 'J'
      union all select 12, '-2 hours', 'J'
      union all select 7, '-1 hour', 'S') h;
