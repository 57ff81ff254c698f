UPDATE Skf SET CivilID = 3, GiftDatum = NULL, AnsokanDatum = NULL, Tingsratt = '', Malnummer = '', DomDatum = NULL;
