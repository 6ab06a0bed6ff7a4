#pragma once
// Reads the tag directory of a compound index file `<name>.cdx` as the
// classic desktop runtime wrote it: the tags' names, key and FOR expressions,
// order and uniqueness. The keys themselves are not read; the tags are built
// again in memory from the table's rows.
//
// The file is made of 512-byte pages. The tag directory is an index of its
// own at offset 0 whose keys are the tag names and whose record numbers are
// the file offsets of the tags' headers. Numbers are little-endian unless
// marked BE.
//
// Index header (1024 bytes, at offset 0 for the directory, at the offset the
// directory gives for a tag):
//
//   OFFSET  SIZE  DESCRIPTION
//   0       4     offset of the root page
//   4       4     offset of the free page list (-1: none)
//   8       4     reserved
//   12      2     key length
//   14      1     options: 0x01 unique, 0x04 candidate, 0x08 FOR clause,
//                 0x20 compact, 0x40 compound header
//   15      1     signature
//   16      486   reserved
//   502     2     0 ascending, 1 descending
//   504     2     reserved
//   506     2     FOR expression length, its NUL included
//   508     2     reserved
//   510     2     key expression length, its NUL included
//   512     512   key expression, NUL, then the FOR expression, NUL
//
// Page (512 bytes):
//
//   OFFSET  SIZE  DESCRIPTION
//   0       2     attributes: 0x01 root, 0x02 leaf
//   2       2     number of keys
//   4       4     offset of the left sibling (-1: none)
//   8       4     offset of the right sibling (-1: none)
//   interior pages, from 12, per key: key bytes, record number (BE 4),
//                 offset of the child page (BE 4)
//   leaf pages:
//   12      2     free bytes
//   14      4     record number mask
//   18      1     duplicate count mask
//   19      1     trailing count mask
//   20      1     bits of the record number
//   21      1     bits of the duplicate count
//   22      1     bits of the trailing count
//   23      1     bytes per entry
//   24      ...   entries (record number, then duplicate count, then trailing
//                 count, packed from the low bits); the key bytes are stored
//                 from the page's end backwards, each key without the bytes
//                 it shares with the key before it (duplicate count) and
//                 without its trailing blanks (trailing count)

#include "platform/core/codepage.h"
#include "platform/core/io_result.h"
#include "platform/table/stored_tag.h"

#include <QByteArray>

namespace tav {

// The tags of a compound index file in the order they were created (the
// order of their headers in the file). Text is decoded in `page`.
IoResult<StoredTags> readCdxTags(const QByteArray &bytes, CodePage page = CodePage::Cp1250);

}  // namespace tav
