create view "vw_naplob" as select naplofej.* from naplofej where naplofej.zarva = 'N'
