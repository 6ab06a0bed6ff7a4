#pragma once
// Builds small compound index files for the tests of the index reader: one
// leaf page of tag names, compressed as the format describes, and one header
// per tag. The tags' own key pages are left out; the reader never looks at
// them.

#include <QByteArray>
#include <QList>
#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tav::test {

struct CdxTag {
    QByteArray name;
    QByteArray key;
    QByteArray forCondition;
    bool descending = false;
    std::uint8_t options = 0;  // 0x01 unique, 0x04 candidate
};

inline QByteArray buildCdx(const QList<CdxTag> &tags)
{
    auto put16 = [](QByteArray &b, int at, int v) {
        b[at] = char(v & 0xFF);
        b[at + 1] = char((v >> 8) & 0xFF);
    };
    auto put32 = [](QByteArray &b, int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    const int keyLength = 10;
    const int leaf = 1024;
    const int firstHeader = 1536;
    QByteArray file(firstHeader + 1024 * tags.size(), '\0');
    put32(file, 0, leaf);
    put32(file, 4, 0xFFFFFFFF);
    put16(file, 12, keyLength);
    file[14] = char(0xE0);
    // Directory keys in name order; headers in creation order.
    QList<int> order;
    for (int i = 0; i < tags.size(); ++i)
        order << i;
    std::sort(order.begin(), order.end(), [&](int a, int b) { return tags[a].name < tags[b].name; });
    put16(file, leaf, 3);
    put16(file, leaf + 2, int(tags.size()));
    put32(file, leaf + 4, 0xFFFFFFFF);
    put32(file, leaf + 8, 0xFFFFFFFF);
    put32(file, leaf + 14, 0xFFFF);  // 16 bits of record number, 4 of duplicates, 4 of trailing
    file[leaf + 18] = 0x0F;
    file[leaf + 19] = 0x0F;
    file[leaf + 20] = 16;
    file[leaf + 21] = 4;
    file[leaf + 22] = 4;
    file[leaf + 23] = 3;
    int keyEnd = 512;
    QByteArray previous;
    for (int i = 0; i < order.size(); ++i) {
        const CdxTag &t = tags[order[i]];
        const QByteArray padded = t.name.leftJustified(keyLength, ' ');
        int dup = 0;
        while (dup < previous.size() && dup < t.name.size() && previous[dup] == padded[dup])
            ++dup;
        const int trail = keyLength - int(t.name.size());
        const int stored = keyLength - dup - trail;
        keyEnd -= stored;
        std::memcpy(file.data() + leaf + keyEnd, padded.constData() + dup, size_t(stored));
        const std::uint32_t headerOffset = std::uint32_t(firstHeader + 1024 * order[i]);
        const std::uint32_t packed = headerOffset | std::uint32_t(dup) << 16 | std::uint32_t(trail) << 20;
        for (int b = 0; b < 3; ++b)
            file[leaf + 24 + i * 3 + b] = char((packed >> (8 * b)) & 0xFF);
        previous = padded;
    }
    for (int i = 0; i < tags.size(); ++i) {
        const int h = firstHeader + 1024 * i;
        const CdxTag &t = tags[i];
        put32(file, h, 0xFFFFFFFF);
        put16(file, h + 12, 20);
        file[h + 14] = char(0x20 | t.options | (t.forCondition.isEmpty() ? 0 : 0x08));
        put16(file, h + 502, t.descending ? 1 : 0);
        put16(file, h + 506, int(t.forCondition.size()) + 1);
        put16(file, h + 510, int(t.key.size()) + 1);
        std::memcpy(file.data() + h + 512, t.key.constData(), size_t(t.key.size()));
        std::memcpy(file.data() + h + 512 + t.key.size() + 1, t.forCondition.constData(), size_t(t.forCondition.size()));
    }
    return file;
}

}  // namespace tav::test
