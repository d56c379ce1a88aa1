#pragma once

#include <QString>

namespace ko::client {

/// Where the server keeps the account folders, as the client reaches them through the file
/// system. The client is installed in a folder beside the server's folder named "Server", or in
/// that folder itself: in both cases the server's folder is the client folder's parent +
/// "Server".

/// True for an account number that names exactly one folder below the server's data folder:
/// not empty, only letters, digits, '-' and '_' (no separators, no "..").
bool IsSafeAccountNo(const QString &accountNo);

/// The server's data folder for a client folder, ending with a separator; empty when the client
/// folder has no parent.
QString ServerDataFolder(const QString &clientHome);

/// The account set's folder (no trailing separator); empty when the number is not safe.
QString AccountFolder(const QString &clientHome, const QString &accountNo);

/// Makes the account set's folder and copies the template database into it, keeping a database
/// already there. Throws ko::Error for an unsafe number, a missing template or a folder that
/// cannot be made.
void CreateAccountDatabase(const QString &clientHome, const QString &accountNo);

/// Removes the files of the account set's folder and then the folder. An unsafe number touches
/// nothing; files that cannot be removed are left without a word.
void RemoveAccountFolder(const QString &clientHome, const QString &accountNo);

} // namespace ko::client
