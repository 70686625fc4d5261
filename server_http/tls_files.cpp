// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "server_http/tls_files.h"

#include <QFile>

namespace {

// Loads a PEM certificate chain and its private key into one TlsFiles, or gives a message naming
// the file that failed. The certificate is read and checked before the key file is opened, so when
// both are bad the message is about the certificate.
std::optional<QByteArray> contents(const QString &name)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace

std::variant<TlsFiles, QString> readTlsFiles(const QString &certificateFile, const QString &keyFile)
{
    const std::optional<QByteArray> certificateText = contents(certificateFile);
    if (!certificateText)
        return QStringLiteral("cannot read the certificate '%1'").arg(certificateFile);
    TlsFiles files{QSslCertificate::fromData(*certificateText, QSsl::Pem), {}};
    // Text without a PEM block gives an empty list, so this has to be tested before first() is
    // called.
    if (files.chain.isEmpty() || files.chain.first().isNull())
        return QStringLiteral("'%1' holds no PEM certificate").arg(certificateFile);
    const std::optional<QByteArray> keyText = contents(keyFile);
    if (!keyText)
        return QStringLiteral("cannot read the key '%1'").arg(keyFile);
    // QSslKey must be told the algorithm and comes out null for the wrong one: an elliptic-curve
    // key fails the RSA round and is taken in the second.
    for (const QSsl::KeyAlgorithm algorithm : {QSsl::Rsa, QSsl::Ec}) {
        files.key = QSslKey(*keyText, algorithm, QSsl::Pem, QSsl::PrivateKey);
        if (!files.key.isNull())
            break;
    }
    if (files.key.isNull())
        return QStringLiteral("'%1' holds no PEM private key (RSA or EC, without a passphrase)").arg(keyFile);
    return files;
}
