/*
 * Declares one registration function per writer in this directory; the caller passes one list, and
 * each call adds that writer's entries to it.
 */
#pragma once

#include "formats/TableFormat.h"

// Each file of src/formats/text registers its formats here.
namespace formats::text {

void AddDelimitedWriters(std::vector<WriterInfo> &writers);
void AddHtmlWriter(std::vector<WriterInfo> &writers);
void AddXmlWriter(std::vector<WriterInfo> &writers);
void AddExcelXmlWriter(std::vector<WriterInfo> &writers);
void AddRtfWriter(std::vector<WriterInfo> &writers);
void AddSylkWriter(std::vector<WriterInfo> &writers);
void AddDifWriter(std::vector<WriterInfo> &writers);
void AddWk1Writer(std::vector<WriterInfo> &writers);
void AddWq1Writer(std::vector<WriterInfo> &writers);
void AddLdifWriter(std::vector<WriterInfo> &writers);
void AddJsonWriters(std::vector<WriterInfo> &writers);
void AddMarkdownWriter(std::vector<WriterInfo> &writers);
void AddClipboardWriter(std::vector<WriterInfo> &writers);

} // namespace formats::text
