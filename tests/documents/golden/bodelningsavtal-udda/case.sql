-- Texts with the characters RTF uses for itself, letters outside Latin-1, a tab and line breaks;
-- amounts with öre, negative, zero and past 2^31; a lot without rows or name. Each lot's share is
-- its party's result, its total the sum of its rows.
UPDATE Person1 SET Namn='Łucja {Żółć} \par Back\slash', Adress1='Rad ett'||char(10)||'rad två',
  Adress2='Tab'||char(9)||'här';
UPDATE Person2 SET Namn='Ζωή Παπαδοπούλου 🎉', Tilltal='Ζωή';
UPDATE Skf SET Tingsratt='Göteborgs {tingsrätt} \b', Malnummer='T '||char(13)||char(10)||'99';
INSERT INTO Tillg (ID, ESlagID, Tillgang, Varde) VALUES
  (101, 1, 'Aktier {AB} \u1234? och \''e5 \\ slut', 3000000000.75),
  (102, 1, 'Skuld-negativ tillgång', -1234.56),
  (103, 1, 'Noll', 0),
  (104, 3, 'Ören', 0.01),
  (105, 2, 'Enskild: Ĉu ŝi 🐟', 5000000000),
  (106, 4, 'Enskild'||char(9)||'med tab', 2147483648);
INSERT INTO Skuld (ID, ESlagID, Skuld, Belopp) VALUES
  (201, 1, 'Skuld {x} \\', 2500000000.5), (202, 3, 'Negativ skuld', -100), (203, 1, 'Noll skuld', 0);
INSERT INTO LottArvingar (ID, Namn, Andel, Tilldelas, Kontanter) VALUES
  (60, 'Lott {Łucja} \\ 🎉', 5249999432.85, 2147483648.25, 0),
  (61, '', 2397483080.85, 0, 0);
INSERT INTO LottSkifte (ID, LinkID, Typ, LottArvingarID, Namn, Belopp) VALUES
  (62, 0, 1, 60, 'Aktier {AB} \u1234? och \''e5 \\ slut', 3000000000.75),
  (63, 0, 1, 60, 'Tab'||char(9)||'och'||char(10)||'radbrytning', -852516352.5);
