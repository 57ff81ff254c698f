-- The sample case "exempel.skf": a married couple in Uppsala dividing their property after a
-- joint divorce application. Run on a fresh copy of the empty case template, which already holds
-- the one counter row of System; identifiers 1 to 19 come from that counter.
BEGIN;

INSERT INTO Person1 (ID, Pnr, Namn, Tilltal, Adress1, Adress2, Postnr, Ort, Folkbort, Medborgarskap,
                     Tel, Mobil, Epost, Extra)
VALUES (1, '19780412-2389', 'Karin Elisabeth Lindqvist', 'Karin', 'Sysslomansgatan 14', 'lgh 1102',
        '753 11', 'Uppsala', 'Uppsala', 'Svensk', '018-12 34 56', '070-123 45 67',
        'karin.lindqvist@example.se', 'Arbetar som sjuksköterska. Vill behålla bostadsrätten i stan.');

INSERT INTO Person2 (ID, Pnr, Namn, Tilltal, Adress1, Adress2, Postnr, Ort, Folkbort, Medborgarskap,
                     Tel, Mobil, Epost, Extra)
VALUES (2, '19750921-4417', 'Anders Olof Lindqvist', 'Anders', 'Norrbyvägen 7', '',
        '755 91', 'Uppsala', 'Uppsala', 'Svensk', '018-65 43 21', '073-987 65 43',
        'anders.lindqvist@example.se', 'Bor kvar i villan i Norrby tills vidare.');

INSERT INTO Skf (ID, CivilID, UnderAktenskap, Skiftrasalternativ, JamkningProcent, GiftDatum,
                 AnsokanID, AnsokanDatum, Tingsratt, Malnummer, Betanketid, BetanketidDatum,
                 BetanketidOrsakID, MakeDelgivenDatum, FullfoljdTidigast, FullfoljdSenast, DomDatum)
VALUES (3, 1, 0, 0, 0, '2004-06-19', 1, '2024-02-05', 'Uppsala', 'T 1234-24', 1, NULL,
        1, '2024-02-12', '2024-08-05', '2025-02-05', '2024-09-16');

INSERT INTO Ant (ID, Anteckningar)
VALUES (4, 'Möte med båda parter 2024-10-02. Värdering av villan inhämtad från mäklare.
Anders har begärt att få behålla bilen. Pensionssparandet är enskild egendom enligt äktenskapsförord.');

-- Assets: 1 and 3 marital property of Karin and Anders, 2 and 4 their separate property.
INSERT INTO Tillg (ID, ESlagID, Tillgang, Varde) VALUES
  (5, 3, 'Villa, Uppsala Norrby 4:17', 3850000),
  (6, 1, 'Bostadsrätt, Sysslomansgatan 14', 2150000),
  (7, 3, 'Volvo V60 2019, ABC 123', 185000),
  (8, 1, 'Bohag och inventarier', 60000),
  (9, 1, 'Sparkonto Handelsbanken', 142500.5),
  (10, 3, 'Aktiedepå Avanza', 96300),
  (11, 2, 'Sommarstuga, Öregrund (gåva med villkor om enskild egendom)', 1200000),
  (12, 4, 'Segelbåt Albin Vega', 75000),
  (13, 4, 'Pensionssparande IPS', 210000);

-- Debts, entered as positive amounts, over the same four classes.
INSERT INTO Skuld (ID, ESlagID, Skuld, Belopp) VALUES
  (14, 3, 'Bolån SBAB, villan', 2400000),
  (15, 1, 'Bolån Handelsbanken, bostadsrätten', 980000),
  (16, 3, 'Billån Volvofinans', 60000),
  (17, 1, 'Kreditkort', 12400),
  (18, 2, 'Lån för renovering av sommarstugan', 150000),
  (19, 4, 'Båtlån', 30000);

-- The real property: the villa's net value for the property-value dialog.
INSERT INTO Hus (TillgID, Namn, Varde, Inkopspris, Forbattring, Lagfart, ArvodeProcent, Arvode,
                 Uppskov, SkattProcent)
VALUES (5, 'Uppsala Norrby 4:17', 3850000, 2100000, 350000, 31500, 2.5, 96250, 0, 22);

UPDATE System SET SenasteID = 19;

COMMIT;
