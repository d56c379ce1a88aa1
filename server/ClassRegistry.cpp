#include "server/ClassRegistry.h"

#include "shared/IniFile.h"

namespace ko::server {

namespace {

// The order matters: datasClass and datasBbClass return these entries by index.
const ModuleClassInfo classes[] = {
        {schema::ModuleKind::Datas, "Ledgra.datas", "{7EC66AE4-5977-11D4-927E-0000210072AB}",
         "Ledgra Object"},
        {schema::ModuleKind::DatasBb, "Ledgra.DatasBb", "{129E7A02-80EC-11D4-927E-0000210072AB}",
         "DatasBb Object"},
};

std::string classSection(const ModuleClassInfo &c)
{
    return std::string("CLSID\\") + c.classGuid;
}

} // namespace

ClassRegistry::ClassRegistry(std::string path)
    : m_path(std::move(path))
{}

const ModuleClassInfo &ClassRegistry::datasClass()
{
    return classes[0];
}

const ModuleClassInfo &ClassRegistry::datasBbClass()
{
    return classes[1];
}

bool ClassRegistry::registerClasses() const
{
    IniFile ini(m_path);
    // The load result is ignored, so registering goes on whether or not the file was read.
    ini.load();
    for (const auto &c : classes) {
        ini.write(c.progId, "CLSID", c.classGuid);
        ini.write(classSection(c), "ProgID", c.progId);
        ini.write(classSection(c), "Description", c.description);
        ini.write(classSection(c), "ThreadingModel", "Apartment");
        ini.write(classSection(c), "Sockets", "1");
        ini.write(classSection(c), "Web", "1");
    }
    return ini.save();
}

bool ClassRegistry::unregisterClasses() const
{
    IniFile ini(m_path);
    // No file to read means nothing is registered, which counts as success.
    if (!ini.load())
        return true;
    for (const auto &c : classes) {
        // The transport values go first, then the class keys themselves.
        ini.remove(classSection(c), "Sockets");
        ini.remove(classSection(c), "Web");
        ini.removeSection(classSection(c));
        ini.removeSection(c.progId);
    }
    return ini.save();
}

std::optional<ModuleClassInfo> ClassRegistry::resolve(const std::string &name) const
{
    IniFile ini(m_path);
    if (!ini.load())
        return std::nullopt;
    for (const auto &c : classes) {
        // A name matches a class either by its ProgID or by its class GUID.
        const bool named = schema::sameName(name, c.progId) || schema::sameName(name, c.classGuid);
        if (!named)
            continue;
        if (ini.read(classSection(c), "Sockets") == "1")
            return c;
        // The first matching class decides: if its Sockets value is not 1, the search ends without
        // looking at later classes.
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace ko::server
