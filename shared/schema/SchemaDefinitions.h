#pragma once

namespace ko::schema {

class SchemaBuilder;

// The catalogue is written by area, one file each, in the order the catalogue is built.
void defineSystemDatabase(SchemaBuilder &b);   // SystemDatabase.cpp
void defineAdministration(SchemaBuilder &b);   // Administration.cpp: users, rights, settings
void defineBaseData(SchemaBuilder &b);         // BaseData.cpp: regions, departments, codes
void defineCustomers(SchemaBuilder &b);        // Customers.cpp: customers and follow-ups
void definePersonnel(SchemaBuilder &b);        // Personnel.cpp: employees, history, office, wages
void defineOtherAreas(SchemaBuilder &b);       // OtherAreas.cpp: purchasing, sales, stock, …
void defineGenericProviders(SchemaBuilder &b); // GenericProviders.cpp
void defineReportModule(SchemaBuilder &b);     // ReportModule.cpp

} // namespace ko::schema
