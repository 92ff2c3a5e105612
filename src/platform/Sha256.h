#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace orvalis::platform {

// The SHA-256 of bytes that arrive piece by piece, as a job writes them.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(Sha256&&) noexcept;
    Sha256& operator=(Sha256&&) noexcept;

    void Update(const void* data, size_t count);
    // The digest of everything given so far, as 64 lower-case hexadecimal digits (the form
    // sha256sum prints). The sum goes on taking bytes afterwards.
    std::string HexDigest() const;

private:
    struct Context;
    std::unique_ptr<Context> context_;
};

// Writes "<digest>  <file name>\n" to "<path>.sha256", the line that `sha256sum -c` checks
// when it is run in the folder of the file. 0, or the OS error of the write.
int WriteChecksumFile(const std::string& path, const std::string& hexDigest);

}  // namespace orvalis::platform
