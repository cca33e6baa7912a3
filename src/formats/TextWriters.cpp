#include "formats/TableFormat.h"
#include "formats/text/TextWriterList.h"

namespace formats {

// The formats written by our own code (text, HTML, XML, spreadsheet
// exchange texts, ...).
void AddTextWriters(std::vector<WriterInfo> &writers)
{
    text::AddDelimitedWriters(writers);
    text::AddHtmlWriter(writers);
    text::AddXmlWriter(writers);
    text::AddExcelXmlWriter(writers);
    text::AddRtfWriter(writers);
    text::AddSylkWriter(writers);
    text::AddDifWriter(writers);
    text::AddWk1Writer(writers);
    text::AddWq1Writer(writers);
    text::AddLdifWriter(writers);
    text::AddJsonWriters(writers);
    text::AddMarkdownWriter(writers);
    text::AddClipboardWriter(writers);
}

} // namespace formats
