-- The sample case with its two lots allocated: each lot's share is its party's result, the
-- settlement paid stands negative in the paying lot.
INSERT INTO LottArvingar (ID, Namn, Andel, Tilldelas, Kontanter) VALUES
  (60, 'Karins lott', 2565700.25, 2300000, 0), (61, 'Anders lott', 1770700, 3700000, 0);
INSERT INTO LottSkifte (ID, LinkID, Typ, LottArvingarID, Namn, Belopp) VALUES
  (62, 0, 1, 60, 'Bostadsrätt, Sysslomansgatan 14', 2150000),
  (63, 0, 1, 61, 'Villa, Uppsala Norrby 4:17', 3850000),
  (64, 64, 7, 61, 'Utjämning till Karin', -150000),
  (65, 64, 8, 60, 'Utjämning från Anders', 150000);
