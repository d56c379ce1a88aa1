#pragma once

#include "tools/demodata/DemoDate.h"
#include "tools/demodata/DemoRandom.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ko::tools {

class InsertBuilder;

/// Invents the data of a small trading company for a new account set: regions, departments,
/// employees, customers with their follow-up records, user groups, users and their rights.
/// The statements build on what every new account database already holds (user SYS and group
/// 1, root department and region 1, the classification lists, member levels and the function
/// tree), use the values of those lists and continue their numbering. The same seed always
/// gives the same statements.
class DemoDataGenerator
{
public:
    static constexpr std::uint64_t DefaultSeed = 20250630;
    static constexpr int CustomerCount = 360;

    explicit DemoDataGenerator(std::uint64_t seed = DefaultSeed);

    /// Every statement, referenced rows before the rows that refer to them.
    std::vector<std::string> statements();
    /// One statement a line, each line ended by a line feed.
    static std::string fileText(const std::vector<std::string> &statements);
    /// All dates lie within the two years before this day.
    static DemoDate referenceDate();

private:
    struct Person
    {
        std::string name;
        std::string code;  ///< mnemonic code: initials of the syllables
        std::string login; ///< surname in full, initials of the given name
        bool female = false;
    };
    struct Place
    {
        int regionId = 0;
        std::string address; ///< province, city and district part of an address
        std::string city;
        std::string areaCode;
        std::string postPrefix;
    };
    struct Employee
    {
        int id = 0;
        Person person;
        int department = 0;
        bool salesman = false;
        bool active = true;
    };
    struct Customer
    {
        int id = 0;
        std::string shortName;
        std::string status;
        std::string domain;
        const Place *place = nullptr;
        const Employee *salesman = nullptr;
        Person contact;
    };

    void emit(const InsertBuilder &insert);
    Person person();
    std::string anyDigits(int count);
    std::string mobile();
    std::string street();
    DemoDate pastDate(int maxDaysBack);
    std::vector<DemoDate> pastDates(int count);
    const Employee &anyEmployeeOf(int department);
    int departmentId(const std::string &name) const;

    void addRegions();
    void addDepartments();
    void addEmployees();
    void addEmployee(int department, const std::string &position, bool salesman);
    void addMemberCards();
    void addCustomers();
    Customer addCustomer(int id);
    void addContacts(const Customer &customer);
    void addVisits(const Customer &customer);
    void addProgress(const Customer &customer);
    void addContracts(const Customer &customer);
    void addOpportunities(const Customer &customer);
    void addGroupsAndUsers();
    void addRights();

    DemoRandom m_random;
    std::vector<std::string> m_out;
    std::vector<Place> m_places;
    std::vector<std::pair<std::string, int>> m_departments;
    std::vector<Employee> m_employees;
    std::vector<std::string> m_shortNames;
    int m_nextContact = 1;
    int m_nextVisit = 1;
    int m_nextProgress = 1;
    int m_nextContract = 1;
    int m_nextOpportunity = 1;
};

} // namespace ko::tools
