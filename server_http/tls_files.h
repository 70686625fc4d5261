// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The server's certificate and its private key, read from their PEM files (the certificate's
// chain may follow it in the same file); the key RSA or elliptic-curve, without a passphrase.

#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

#include <variant>

struct TlsFiles {
    QList<QSslCertificate> chain; // the server's own first
    QSslKey key;
};

// The files read, or the reason they cannot be used.
std::variant<TlsFiles, QString> readTlsFiles(const QString &certificateFile, const QString &keyFile);
