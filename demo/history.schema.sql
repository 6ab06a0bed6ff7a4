-- The users under the names the record-history form's lookup reads.
create view if not exists user2 as select userid as UserID2, usernev as UserNev2 from users;
