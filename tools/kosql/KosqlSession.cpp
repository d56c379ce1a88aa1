/*
 * Parses kosql's options and runs each input text against one remote connection. A text that
 * starts with a backslash becomes a command; any other text is first sent as a fetch and, if the
 * server answers that it is not a query, run as a statement. connect must succeed before run is
 * useful. switchAccount may replace m_connection, and every later call uses the new one. Results
 * are printed through TextTable, as aligned text or as CSV.
 */
#include "tools/kosql/KosqlSession.h"

#include "shared/CommandLine.h"
#include "shared/Error.h"
#include "shared/signing/ClientProgram.h"
#include "shared/signing/UpdateSignature.h"
#include "tools/kosql/TextTable.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>

namespace ko::tools {

namespace {

std::string trimmed(const std::string &s)
{
    // Trims spaces, tabs, CR and LF from both ends; a text made only of these becomes empty.
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

int databaseKind(const std::string &text)
{
    int kind = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), kind);
    // The whole text must be a number: "1x", " 1" and "" are all refused, and the usage text is
    // added to the error.
    if (ec != std::errc() || end != text.data() + text.size())
        throw Error("--kind expects a whole number, not '" + text + "'\n" + KosqlOptions::usage());
    return kind;
}

} // namespace

std::string KosqlOptions::usage()
{
    // The same text is appended to every option or command error, so it must stay in step with
    // parse and runCommand.
    return "usage: kosql [--host H] [--port P] [--account NO] [--kind N] [--system] [--csv]\n"
           "             [--tls [--tls-trust FILE] [--tls-name NAME]]\n"
           "             [--sign-key FILE | --unsigned] [-c TEXT]...\n"
           "  Without -c, texts are read from standard input, one per line.\n"
           "  --kind N is the database kind asked for (0, the default: the account set's\n"
           "  database file; any other: the database server of the server's settings).\n"
           "  --tls connects with TLS, trusting the certificates in --tls-trust (PEM: the\n"
           "  server's own certificate or the office's authority; default: the system's);\n"
           "  --tls-name is the name on the certificate when it is not the host.\n"
           "  \\publish signs with the Ed25519 private key of --sign-key (PEM); --unsigned\n"
           "  stores the program unsigned, which clients refuse to run.\n"
           "  Commands: \\connect NO, \\date, \\tables, \\accounts, \\providers, \\compact, "
           "\\backup,\n"
           "            \\fetch PROVIDER [QUERY TEXT], \\publish FILE VERSION OLDVERSION...\n";
}

KosqlOptions KosqlOptions::parse(const std::vector<std::string> &args)
{
    KosqlOptions o;
    // Options are read from left to right. A later --host, --port, --account or --kind replaces an
    // earlier one, while each -c adds one more command.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        if (a == "--host")
            o.host = CommandLine::value(args, i, usage());
        else if (a == "--port")
            o.port = CommandLine::port(CommandLine::value(args, i, usage()), 1);
        else if (a == "--account")
            o.account = CommandLine::value(args, i, usage());
        else if (a == "--kind")
            o.kind = databaseKind(CommandLine::value(args, i, usage()));
        else if (a == "--tls")
            o.tls.enabled = true;
        else if (a == "--tls-trust") {
            // Naming a trust file or a server name turns TLS on as well, so --tls can be left out.
            o.tls.trustFile = CommandLine::value(args, i, usage());
            o.tls.enabled = true;
        } else if (a == "--tls-name") {
            o.tls.serverName = CommandLine::value(args, i, usage());
            o.tls.enabled = true;
        } else if (a == "--csv")
            o.csv = true;
        else if (a == "--system")
            o.system = true;
        else if (a == "--sign-key")
            o.signKey = CommandLine::value(args, i, usage());
        else if (a == "--unsigned")
            o.publishUnsigned = true;
        else if (a == "-c") {
            o.commands.push_back(CommandLine::value(args, i, usage()));
            // Any -c turns off reading from standard input; its texts run in the order given.
            o.readStdin = false;
        } else
            throw Error("unknown option '" + a + "'\n" + usage());
    }
    return o;
}

KosqlSession::KosqlSession(KosqlOptions options, std::ostream &out, std::ostream &err)
    : m_options(std::move(options))
    , m_out(out)
    , m_err(err)
    , m_connection(newConnection())
{}

// Every connection, including a new session made by switchAccount, gets the same TLS settings from
// the options.
std::unique_ptr<transport::RemoteConnection> KosqlSession::newConnection() const
{
    auto connection = std::make_unique<transport::RemoteConnection>();
    connection->setTls(m_options.tls);
    return connection;
}

// Only connects here, since the constructor merely creates the connection.
bool KosqlSession::connect()
{
    try {
        m_connection->connect(m_options.host, m_options.port);
        // An account set is chosen when --account or a non-zero --kind is given. With kind set and
        // no account, m_account stays empty, so a later \connect is treated as the first choice.
        if (!m_options.account.empty() || m_options.kind != 0) {
            connectAccount(*m_connection, m_options.account);
            m_account = m_options.account;
        }
        return true;
    } catch (const std::exception &e) {
        m_err << "kosql: " << e.what() << "\n";
        return false;
    }
}

void KosqlSession::connectAccount(transport::RemoteConnection &connection,
                                  const std::string &accountNo) const
{
    // ConnectAct takes the kind and the account number in these positions, with empty text in the
    // other three. A non-zero result means refusal.
    const Value result = connection.invoke("ConnectAct", {Value(m_options.kind), Value(""),
                                                          Value(accountNo), Value(""), Value("")});
    // The message depends on the kind: with kind 0 the account set was refused, and with any other
    // kind the database server was not found.
    if (result.toInt() != 0)
        throw Error(m_options.kind == 0
                            ? "ConnectAct refused account set '" + accountNo + "'"
                            : "ConnectAct found no database of kind "
                                      + std::to_string(m_options.kind) + ": see the server's log");
}

void KosqlSession::switchAccount(const std::string &accountNo)
{
    // The first account set is chosen on the current connection, with no new session.
    if (m_account.empty()) {
        connectAccount(*m_connection, accountNo);
        m_account = accountNo;
        m_out << "connected to account set " << accountNo << "\n";
        return;
    }
    if (m_account == accountNo) {
        m_out << "already connected to account set " << accountNo << "\n";
        return;
    }
    // A session keeps the account set it has started on: another one needs a session of its
    // own. Until that one is ready, the old session stays in use.
    auto session = newConnection();
    // The new connection is connected and given the account set before it replaces the old one. If
    // either step throws, m_connection and m_account are left as they were.
    session->connect(m_options.host, m_options.port);
    connectAccount(*session, accountNo);
    // The move assignment destroys the old connection object.
    m_connection = std::move(session);
    m_out << "connected to account set " << accountNo << " in a new session (the session on "
          << m_account << " was closed)\n";
    // m_account is updated only after the message, so the message can still name the previous
    // account set.
    m_account = accountNo;
}

std::string KosqlSession::queryProvider() const
{
    // --system sends query texts to pAccountTemp; otherwise they go to pTmp.
    return m_options.system ? "pAccountTemp" : "pTmp";
}

bool KosqlSession::run(const std::string &rawText)
{
    // Blank and whitespace-only lines count as success and send nothing.
    const std::string text = trimmed(rawText);
    if (text.empty())
        return true;
    try {
        if (text.front() == '\\') {
            // For "\fetch   pTmp select 1", command is "fetch" and argument is "pTmp select 1",
            // with the spaces after the command word trimmed.
            const auto space = text.find_first_of(" \t");
            const std::string command
                    = text.substr(1, space == std::string::npos ? std::string::npos : space - 1);
            const std::string argument
                    = space == std::string::npos ? "" : trimmed(text.substr(space));
            return runCommand(command, argument);
        }
        runQuery(text);
        return true;
    } catch (const std::exception &e) {
        m_err << "kosql: " << e.what() << "\n";
        return false;
    }
}

bool KosqlSession::runCommand(const std::string &command, const std::string &argument)
{
    if (command == "connect") {
        if (argument.empty())
            throw Error("\\connect needs an account number");
        switchAccount(argument);
    } else if (command == "date") {
        // The server's answer is printed as one-cell tables through printValue.
        printValue("GetServerDate", m_connection->invoke("GetServerDate").toText());
    } else if (command == "tables") {
        const std::string names = m_connection->invoke("GetTableNames").toText();
        TextTable table({"table"});
        std::size_t start = 0;
        // The names come as one text split at '|': "A|B" gives rows A and B. A trailing '|' adds
        // no empty row, but "A||B" gives an empty middle row, and an empty text gives no rows.
        while (start < names.size()) {
            auto end = names.find('|', start);
            if (end == std::string::npos)
                end = names.size();
            table.addRow({names.substr(start, end - start)});
            start = end + 1;
        }
        m_out << (m_options.csv ? table.csv() : table.aligned());
    } else if (command == "accounts") {
        printValue("GetAccounts", m_connection->invoke("GetAccounts").toText());
    } else if (command == "compact") {
        printValue("CompactDatabase",
                   m_connection->invoke("CompactDatabase", {Value(""), Value("")}).toText());
    } else if (command == "backup") {
        printValue("BackupData", m_connection->invoke("BackupData", {Value("")}).toText());
    } else if (command == "providers") {
        TextTable table({"provider"});
        for (const auto &name : m_connection->providerNames())
            table.addRow({name});
        m_out << (m_options.csv ? table.csv() : table.aligned());
    } else if (command == "fetch") {
        if (argument.empty())
            throw Error("\\fetch needs a provider name");
        const auto space = argument.find_first_of(" \t");
        // The provider is the first word of the argument, and the rest, trimmed, is the query
        // text. When there is no query text, nullptr is passed instead of an empty string.
        const std::string provider = argument.substr(0, space);
        const std::string query = space == std::string::npos ? "" : trimmed(argument.substr(space));
        printResult(m_connection->fetchAll(provider, query.empty() ? nullptr : &query));
    } else if (command == "publish") {
        publish(argument);
    } else {
        throw Error("unknown command \\" + command + "\n" + KosqlOptions::usage());
    }
    return true;
}

void KosqlSession::publish(const std::string &argument)
{
    std::istringstream words(argument);
    std::string file, version, old;
    // Words are split at whitespace, so a file name with spaces cannot be given. At least one
    // older version is needed.
    words >> file >> version;
    std::vector<std::string> olds;
    while (words >> old)
        olds.push_back(old);
    if (file.empty() || version.empty() || olds.empty())
        throw Error("\\publish needs FILE VERSION OLDVERSION...");
    // The check is true when neither or both of --sign-key and --unsigned are given. With neither,
    // the key is asked for; with both, the conflict is named.
    if (m_options.signKey.empty() == !m_options.publishUnsigned)
        throw Error(m_options.signKey.empty()
                            ? "\\publish needs the publisher's key: --sign-key FILE (clients run "
                              "only signed programs; --unsigned stores it unsigned anyway)"
                            : "--sign-key and --unsigned exclude each other");
    for (const auto &o : olds) {
        // Clients compare versions as text: an offer that does not sort above is never seen.
        if (!(version > o))
            throw Error("version '" + version + "' does not sort above '" + o + "' as text");
    }
    std::ifstream in(file, std::ios::binary);
    // The whole file is read as bytes, and a file that cannot be read or is empty stops the
    // publish before anything is signed or stored.
    const std::string program{std::istreambuf_iterator<char>(in), {}};
    if (!in.good() && !in.eof())
        throw Error("cannot read " + file);
    if (program.empty())
        throw Error("cannot read " + file + " or it is empty");
    // Signed before anything is stored: a key that fails leaves the offers as they were.
    const std::string content = m_options.publishUnsigned
                                        ? program
                                        : UpdateSignature::sign(program, m_options.signKey);
    const std::string programName = client::ProgramFileName;
    // Offers made earlier now lead to this build too: a client downloads the first stored file.
    m_connection->execute("pAccountTemp",
                          "update VersionInfor set pict=?, sVersion=? where sFileName=?",
                          {Value(Bytes{content}), Value(version), Value(programName)});
    for (const auto &o : olds) {
        const std::string name = client::ProductKey + o;
        // Deleting before inserting leaves one row per older version, even when a version is
        // listed twice. The counts returned by execute are not checked.
        m_connection->execute("pAccountTemp", "delete from VersionInfor where sName=?",
                              {Value(name)});
        m_connection->execute(
                "pAccountTemp",
                "insert into VersionInfor(sName,sFileName,sVersion,pict) "
                "values(?,?,?,?)",
                {Value(name), Value(programName), Value(version), Value(Bytes{content})});
    }
    // The size printed is that of the program file before signing.
    m_out << "published " << file << (m_options.publishUnsigned ? " unsigned" : " signed") << " as "
          << version << " (" << program.size() << " bytes) for " << olds.size()
          << (olds.size() == 1 ? " version\n" : " versions\n");
}

void KosqlSession::runQuery(const std::string &text)
{
    wire::Request request;
    auto *f = request.mutable_fetch();
    f->set_provider(queryProvider());
    // The first answer carries at most PacketSize rows, and collect reads the rest starting from
    // that packet.
    f->set_packet_size(PacketSize);
    f->set_has_command_text(true);
    f->set_command_text(text);
    const wire::Response response = m_connection->send(request);
    if (response.has_error() && response.error().not_a_query()) {
        // Not a query: nothing ran yet, so it is executed as a statement.
        const std::int64_t n = m_connection->execute(queryProvider(), text);
        if (!m_options.csv)
            m_out << n << (n == 1 ? " row affected\n" : " rows affected\n");
        return;
    }
    // Any other server error ends the text with the server's message, which run prints.
    if (response.has_error())
        throw Error(response.error().message());
    printResult(m_connection->collect(response.packet(), PacketSize));
}

void KosqlSession::printValue(const std::string &title, const std::string &value)
{
    TextTable table({title});
    table.addRow({value});
    // Both outputs carry the header row. The aligned form also adds a rule line and a row count.
    m_out << (m_options.csv ? table.csv() : table.aligned());
}

void KosqlSession::printResult(const transport::ResultSet &result)
{
    std::vector<std::string> header;
    for (const auto &c : result.columns)
        header.push_back(c.name());
    TextTable table(header);
    for (const auto &row : result.rows) {
        std::vector<std::string> cells;
        for (const Value &v : row)
            cells.push_back(v.isBytes() || v.isPendingBlob() ? "(blob)" : v.toText());
        table.addRow(std::move(cells));
    }
    m_out << (m_options.csv ? table.csv() : table.aligned());
}

} // namespace ko::tools
