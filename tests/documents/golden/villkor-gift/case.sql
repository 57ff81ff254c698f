UPDATE Skf SET AnsokanDatum = NULL, Tingsratt = '', Malnummer = '', Betanketid = 0;
