/*
 * Step 1: the version of the working folder, VERSION_SCHEMA (one row, one column VERSION).
 *
 * The version is kept in the definition of a view rather than in a row of a table: the
 * engine cannot write a row into a table created earlier in the same transaction, and the
 * upgrade that creates the version must record it in that same transaction. The upgrade
 * redefines the view to the version it brings as its first statement, which also takes the
 * engine's lock that makes a second workstation wait for the first one's upgrade, and once
 * more after its last step.
 */

CREATE OR ALTER VIEW VERSION_SCHEMA (VERSION) AS
SELECT CAST(1 AS INTEGER) FROM RDB$DATABASE;
