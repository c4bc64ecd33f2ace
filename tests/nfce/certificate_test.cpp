#include "nfce/certificate.h"

#include "tests/nfce/test_pki.h"

#include <chrono>
#include <gtest/gtest.h>

namespace qv::nfce {
namespace {

using test::TestPki;

// The date, in the certificate's words, `days` from now.
std::string date_in(int days) {
    using namespace std::chrono;
    const year_month_day d{floor<std::chrono::days>(system_clock::now()) + std::chrono::days(days)};
    return date_text({static_cast<int>(d.year()),
                      static_cast<int>(static_cast<unsigned>(d.month())),
                      static_cast<int>(static_cast<unsigned>(d.day()))});
}

// Runs openssl in the PKI's folder; true when it succeeded.
bool openssl(const std::vector<std::string>& args) {
    test::RunOptions options;
    options.folder = TestPki::get().folder().path();
    return test::run_program("openssl", args, options).status == 0;
}

TEST(NfceCertificate, EachFaultIsRefusedInWordsNamingTheFile) {
    QV_NEED_PKI("openssl");
    const TestPki& pki = TestPki::get();
    const std::string password = pki.file("senha.txt");
    // PKCS#12 files the test authority's script does not make.
    const std::string pass = "pass:quiterval-teste";
    ASSERT_TRUE(openssl({"pkcs12", "-export", "-inkey", "ca.key", "-in", "ca.pem", "-passout", pass,
                         "-out", "sem-cnpj.pfx"}));
    ASSERT_TRUE(openssl({"pkcs12", "-export", "-nokeys", "-in", "a1.pem", "-passout", pass, "-out",
                         "sem-chave.pfx"}));
    ASSERT_TRUE(openssl({"pkcs12", "-export", "-nocerts", "-inkey", "server.key", "-passout", pass,
                         "-out", "sem-certificado.pfx"}));
    ASSERT_TRUE(openssl({"pkcs12", "-export", "-nocerts", "-inkey", "server.key", "-certfile",
                         "a1.pem", "-passout", pass, "-out", "chave-de-outro.pfx"}));
    test::write_file(pki.file("errada.txt"), "outra-senha");
    test::write_file(pki.file("senha-com-fim-de-linha.txt"), "quiterval-teste\r\n");

    struct Case {
        const char* pfx;
        std::string password_file;
        std::string error; // empty: loads
    } cases[] = {
        // First: the old algorithms must load before anything else loaded them.
        {"a1-legacy.pfx", password, ""},
        {"a1.pfx", password, ""},
        {"a1.pfx", pki.file("senha-com-fim-de-linha.txt"), ""},
        {"nao-existe.pfx", password, "certificado digital: arquivo ilegível"},
        {"a1.pfx", pki.file("nao-existe.txt"),
         "certificado digital: arquivo da senha ilegível: " + pki.file("nao-existe.txt")},
        {"ca.pem", password, "o arquivo não é um certificado PKCS#12 (.pfx)"},
        {"a1.pfx", pki.file("errada.txt"), "senha incorreta (arquivo da senha: "},
        {"a1-legacy.pfx", pki.file("errada.txt"), "senha incorreta"},
        {"a1-expirado.pfx", password, "vencido em " + date_in(-1)},
        {"a1-futuro.pfx", password, "ainda não é válido; vale a partir de " + date_in(1)},
        {"a1-outro-cnpj.pfx", password,
         "o certificado é do CNPJ 11222333000181, diferente do CNPJ do emitente 12345678000195"},
        {"sem-cnpj.pfx", password, "o certificado não traz CNPJ"},
        {"sem-chave.pfx", password, "o arquivo não traz a chave privada"},
        {"sem-certificado.pfx", password, "o arquivo não traz o certificado"},
        {"chave-de-outro.pfx", password, "a chave privada não corresponde ao certificado"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pfx) + " / " + c.password_file);
        const std::string pfx = pki.file(c.pfx);
        const CertificateResult r =
            load_certificate(pfx, c.password_file, test::kPkiCnpj, std::time(nullptr));
        if (c.error.empty()) {
            ASSERT_TRUE(r.certificate) << r.error;
            EXPECT_EQ(r.error, "");
            EXPECT_EQ(r.certificate->cnpj(), test::kPkiCnpj);
            continue;
        }
        EXPECT_FALSE(r.certificate);
        EXPECT_EQ(r.error.rfind(pfx + ": ", 0), 0u) << r.error;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    }
}

TEST(NfceCertificate, GivesWhatTheSignatureAndTheConnectionNeed) {
    QV_NEED_PKI("openssl");
    const TestPki& pki = TestPki::get();
    Config config;
    config.certificate_file = pki.file("a1.pfx");
    config.password_file = pki.file("senha.txt");
    config.issuer.cnpj = test::kPkiCnpj;
    const CertificateResult r = load_certificate(config, std::time(nullptr));
    ASSERT_TRUE(r.certificate) << r.error;
    const Certificate& c = *r.certificate;
    // The PEM certificate is the one the script wrote; the key is unencrypted.
    EXPECT_EQ(c.cert_pem(), test::read_file(pki.file("a1.pem")));
    EXPECT_EQ(c.key_pem().rfind("-----BEGIN PRIVATE KEY-----\n", 0), 0u);
    // KeyInfo's base64 is the PEM's body without its line breaks.
    std::string body;
    for (const char ch : c.cert_pem().substr(28, c.cert_pem().size() - 28 - 26))
        if (ch != '\n') body += ch;
    EXPECT_EQ(c.der_base64(), body);
    EXPECT_EQ(date_text(c.valid_from()), date_in(-1));
    EXPECT_EQ(date_text(c.valid_until()), date_in(365));
    // The signature is RSA-2048's: 256 bytes.
    EXPECT_EQ(c.sign_sha1("texto").size(), 256u);
}

TEST(NfceCertificate, Base64BothWays) {
    struct Case {
        const char* bytes;
        const char* text;
    } cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}};
    for (const Case& c : cases) {
        EXPECT_EQ(detail::base64(c.bytes), c.text);
        EXPECT_EQ(detail::from_base64(c.text), c.bytes);
    }
    EXPECT_EQ(detail::from_base64("Zm9v\nYg==\n"), "foob");
    EXPECT_EQ(detail::from_base64("Zm9"), std::nullopt);
    EXPECT_EQ(detail::from_base64("Zm9*"), std::nullopt);
}

} // namespace
} // namespace qv::nfce
