INSERT INTO Tid (ID, Datum, Atgard, Taxa, Minuter, Utlagg, Summa) VALUES
  (90, '2024-10-02', 'Möte med båda parter', 1800, 90, 0, 2700),
  (91, '2024-09-20', 'Genomgång av värderingar', 1800, 45, 350, 1700),
  (92, '2024-10-15', 'Upprättande av avtalsförslag', 1800, 120, 0, 3600);
