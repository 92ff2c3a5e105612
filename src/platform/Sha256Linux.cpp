#include "platform/Sha256.h"

#include <openssl/evp.h>

#include "platform/FileSystem.h"

namespace orvalis::platform {

struct Sha256::Context {
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    ~Context() { EVP_MD_CTX_free(md); }
};

Sha256::Sha256() : context_(std::make_unique<Context>()) {
    EVP_DigestInit_ex(context_->md, EVP_sha256(), nullptr);
}

Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

void Sha256::Update(const void* data, size_t count) {
    if (count > 0) EVP_DigestUpdate(context_->md, data, count);
}

std::string Sha256::HexDigest() const {
    // Finishing consumes a context: finish a copy, so the sum can go on.
    EVP_MD_CTX* copy = EVP_MD_CTX_new();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (copy == nullptr || EVP_MD_CTX_copy_ex(copy, context_->md) != 1 ||
        EVP_DigestFinal_ex(copy, digest, &length) != 1) {
        length = 0;
    }
    EVP_MD_CTX_free(copy);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        text += kHex[digest[i] >> 4];
        text += kHex[digest[i] & 15];
    }
    return text;
}

int WriteChecksumFile(const std::string& path, const std::string& hexDigest) {
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // A name holding a backslash or a line break is written escaped, with a backslash before
    // the line, as sha256sum itself writes it.
    std::string escaped;
    for (char c : name) {
        if (c == '\\') escaped += "\\\\";
        else if (c == '\n') escaped += "\\n";
        else if (c == '\r') escaped += "\\r";
        else escaped += c;
    }
    const std::string mark = escaped.size() != name.size() ? "\\" : "";
    return WriteWholeFile(path + ".sha256", mark + hexDigest + "  " + escaped + "\n");
}

}  // namespace orvalis::platform
