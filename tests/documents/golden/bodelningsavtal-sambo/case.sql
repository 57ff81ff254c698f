-- The sample case as cohabitants, divided by adjustment with 25 per cent not divided, and with a
-- deficit in Karin's other property that her marital share covers.
INSERT INTO LottArvingar (ID, Namn, Andel, Tilldelas, Kontanter) VALUES
  (60, 'Karins lott', 883050, 2300000, 0), (61, 'Anders lott', 1453350, 3700000, 0);
INSERT INTO LottSkifte (ID, LinkID, Typ, LottArvingarID, Namn, Belopp) VALUES
  (62, 0, 1, 60, 'Bostadsrätt, Sysslomansgatan 14', 2150000),
  (63, 0, 1, 61, 'Villa, Uppsala Norrby 4:17', 3850000),
  (64, 64, 7, 61, 'Utjämning till Karin', -150000),
  (65, 64, 8, 60, 'Utjämning från Anders', 150000);
UPDATE Skf SET CivilID = 3, Skiftrasalternativ = 2, JamkningProcent = 25;
INSERT INTO Skuld (ID, ESlagID, Skuld, Belopp) VALUES (99, 2, 'Skatteskuld', 2000000);
