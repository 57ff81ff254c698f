INSERT INTO Person1 (ID, Pnr, Namn, Tilltal, Adress1, Adress2, Postnr, Ort) VALUES
  (1, '19800101-1234', 'Åsa Łucja Berg', 'Åsa', 'Storgatan 1', 'lgh 1101', '111 22', 'Stockholm');
INSERT INTO Person2 (ID, Pnr, Namn, Tilltal, Adress1, Adress2, Postnr, Ort) VALUES
  (2, '19790202-4321', 'Örjan Ωmega Berg', 'Örjan', 'Lillgatan 2', '', '222 33', 'Malmö');
INSERT INTO Skf (ID, CivilID, UnderAktenskap, Skiftrasalternativ, JamkningProcent, GiftDatum,
  AnsokanID, AnsokanDatum, Tingsratt, Malnummer, Betanketid, DomDatum)
  VALUES (3, 1, 0, 0, 0, '2004-06-19', 1, '2024-02-05', 'Uppsala', 'T 1234-24', 1, '2024-09-16');
