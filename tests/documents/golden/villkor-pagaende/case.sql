UPDATE Skf SET AnsokanID = 2, Tingsratt = '', Malnummer = '', DomDatum = NULL;
