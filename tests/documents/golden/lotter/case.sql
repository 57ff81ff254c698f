INSERT INTO Tillg (ID, ESlagID, Tillgang, Varde) VALUES
  (10, 1, 'Bostadsrätt, Sysslomansgatan 14', 2150000), (11, 1, 'Bohag', 60000),
  (12, 2, 'Sommarstuga, Öregrund', 1200000), (13, 3, 'Villa, Norrby 4:17', 3850000),
  (14, 3, 'Bil ĀBC 123 – Škoda', 185000), (15, 4, 'Segelbåt', 75000);
INSERT INTO Skuld (ID, ESlagID, Skuld, Belopp) VALUES
  (20, 1, 'Bolån SEB', 1400000), (21, 3, 'Bolån Swedbank', 2100000), (22, 3, 'Billån', 60000);
INSERT INTO LottArvingar (ID, Namn, Andel, Tilldelas, Kontanter) VALUES
  (30, 'Örjans lott', 2500000, 2500000, 0), (31, 'Åsas lott', 2500000, 2500000, 0);
INSERT INTO LottSkifte (ID, LinkID, Typ, LottArvingarID, Namn, Belopp) VALUES
  (40, 0, 1, 31, 'Bostadsrätt, Sysslomansgatan 14', 2150000), (41, 0, 1, 31, 'Bohag', 30000),
  (42, 0, 1, 30, 'Bohag', 30000), (43, 0, 1, 30, 'Villa, Norrby 4:17', 3850000),
  (44, 0, 3, 30, 'Bolån Swedbank', 2100000), (45, 0, 3, 31, 'Bolån SEB', 1400000),
  (46, 50, 7, 30, 'Betalning till Åsa', 250000), (47, 50, 8, 31, 'Betalning från Örjan', 250000),
  (48, 0, 2, 31, 'Bohag', 1000), (49, 0, 2, 31, 'Bohag', 500);
