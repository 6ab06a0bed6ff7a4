-- The partner's address: the street (a row of utcak) and the house number,
-- its second part, building, staircase, floor and door, which the partner
-- form's address block shows.
alter table partner add column utcaid int;
alter table partner add column hsz varchar(3);
alter table partner add column hszf varchar(3);
alter table partner add column epulet varchar(2);
alter table partner add column lepcsohaz varchar(2);
alter table partner add column emelet varchar(3);
alter table partner add column ajto varchar(3);
