INSERT INTO Tillg (ID, ESlagID, Tillgang, Varde) VALUES
  (10, 1, 'Bostadsrätt, Sysslomansgatan 14', 2150000), (11, 1, 'Bohag', 60000),
  (12, 2, 'Sommarstuga, Öregrund', 1200000), (13, 3, 'Villa, Norrby 4:17', 3850000),
  (14, 3, 'Bil ĀBC 123 – Škoda', 185000), (15, 4, 'Segelbåt', 75000);
INSERT INTO Skuld (ID, ESlagID, Skuld, Belopp) VALUES
  (20, 1, 'Bolån SEB', 1400000), (21, 3, 'Bolån Swedbank', 2100000), (22, 3, 'Billån', 60000);
UPDATE Skf SET Skiftrasalternativ = 2, JamkningProcent = 40;
