-- The sample case with its two lots allocated.
INSERT INTO LottArvingar (ID, Namn, Andel, Tilldelas, Kontanter) VALUES
  (60, 'Karins lott', 3120000, 3120000, 0), (61, 'Anders lott', 3120000, 3120000, 0);
INSERT INTO LottSkifte (ID, LinkID, Typ, LottArvingarID, Namn, Belopp) VALUES
  (62, 0, 1, 60, 'Bostadsrätt, Sysslomansgatan 14', 2150000),
  (63, 0, 1, 61, 'Villa, Uppsala Norrby 4:17', 3850000),
  (64, 0, 7, 61, 'Utjämning till Karin', 150000),
  (65, 0, 8, 60, 'Utjämning från Anders', 150000);
