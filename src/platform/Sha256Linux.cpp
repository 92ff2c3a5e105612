#include "platform/Sha256.h"

#include <dlfcn.h>
#include <openssl/evp.h>
#include <openssl/opensslv.h>

#include <cstdio>
#include <cstdlib>

#include "platform/FileSystem.h"

namespace orvalis::platform {
namespace {

#define ORVALIS_STRINGIFY_VALUE(x) #x
#define ORVALIS_STRINGIFY(x) ORVALIS_STRINGIFY_VALUE(x)

// The crypto library is opened by the first sum instead of being linked: linked, it is mapped
// and relocated at every start of the window, about 1.5 MiB resident, though most starts never
// run a job that sums anything. The functions keep the types of the library's own header.
struct CryptoLibrary {
    decltype(&EVP_MD_CTX_new) newContext = nullptr;
    decltype(&EVP_MD_CTX_free) freeContext = nullptr;
    decltype(&EVP_MD_CTX_copy_ex) copyContext = nullptr;
    decltype(&EVP_sha256) sha256 = nullptr;
    decltype(&EVP_DigestInit_ex) init = nullptr;
    decltype(&EVP_DigestUpdate) update = nullptr;
    decltype(&EVP_DigestFinal_ex) final = nullptr;
};

template <typename Function>
void Resolve(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    if (function == nullptr) {
        std::fprintf(stderr, "orvalis: the crypto library has no %s\n", name);
        std::abort();
    }
}

const CryptoLibrary& Crypto() {
    static const CryptoLibrary crypto = [] {
        constexpr const char* kName = "libcrypto.so." ORVALIS_STRINGIFY(OPENSSL_SHLIB_VERSION);
        void* library = dlopen(kName, RTLD_NOW | RTLD_LOCAL);
        // The package depends on the library: without it the installation is broken, and a
        // job must not go on and report a checksum it never took.
        if (library == nullptr) {
            std::fprintf(stderr, "orvalis: cannot load %s: %s\n", kName, dlerror());
            std::abort();
        }
        CryptoLibrary loaded;
        Resolve(library, "EVP_MD_CTX_new", loaded.newContext);
        Resolve(library, "EVP_MD_CTX_free", loaded.freeContext);
        Resolve(library, "EVP_MD_CTX_copy_ex", loaded.copyContext);
        Resolve(library, "EVP_sha256", loaded.sha256);
        Resolve(library, "EVP_DigestInit_ex", loaded.init);
        Resolve(library, "EVP_DigestUpdate", loaded.update);
        Resolve(library, "EVP_DigestFinal_ex", loaded.final);
        return loaded;
    }();
    return crypto;
}

}  // namespace

struct Sha256::Context {
    EVP_MD_CTX* md = Crypto().newContext();
    ~Context() { Crypto().freeContext(md); }
};

Sha256::Sha256() : context_(std::make_unique<Context>()) {
    Crypto().init(context_->md, Crypto().sha256(), nullptr);
}

Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

void Sha256::Update(const void* data, size_t count) {
    if (count > 0) Crypto().update(context_->md, data, count);
}

std::string Sha256::HexDigest() const {
    // Finishing consumes a context: finish a copy, so the sum can go on.
    const CryptoLibrary& crypto = Crypto();
    EVP_MD_CTX* copy = crypto.newContext();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (copy == nullptr || crypto.copyContext(copy, context_->md) != 1 ||
        crypto.final(copy, digest, &length) != 1) {
        length = 0;
    }
    crypto.freeContext(copy);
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
