create view [dbo].[vw_naplob] as SELECT * from dbo.naplofej WHERE dbo.naplofej.zarva = 'N'
