-- Saving and deleting from the data-entry forms' right-click menus: partners,
-- invoice heads and invoice lines.
insert into ebmenu (menunev, prgid, formname, parentid, bmp, todo) values
    ('Tárol', 7, 'partnerek', 0, '', 'rogzit'),
    ('Törlés', 7, 'partnerek', 0, '', 'delete_row'),
    ('Tárol', 7, 'szamlak', 0, '', 'rogzit'),
    ('Törlés', 7, 'szamlak', 0, '', 'delete_row'),
    ('Tárol', 7, 'szamlatetelek', 0, '', 'rogzit'),
    ('Törlés', 7, 'szamlatetelek', 0, '', 'delete_row');
