-- The partner form's right-click menu reaches the options popup, and through
-- it the record history of the partner shown.
insert into ebmenu (menunev, prgid, formname, parentid, bmp, todo) values
    ('Opciók', 7, 'partnerek', 0, '', 'opciok');
