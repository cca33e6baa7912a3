// Field bindings with real widgets, and blob streams.
#include "MemDataSet.h"
#include "dataset/FieldBindings.h"
#include "dataset/TBlobStream.h"
#include "support/OldFileStays.h"
#include "support/ScriptedPrompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Types text into a widget as key presses (as a user would).
void typeText(QWidget *w, const QString &text)
{
    // The key code comes from the upper-case character, and the event text carries the character
    // itself. sendEvent delivers each press and release before returning, so the widget has
    // handled them when typeText ends.
    for (QChar c : text) {
        const int key = c.toUpper().unicode();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// Row 0 has every value set. Row 1 has NULL port and note, which shows how NULL is displayed, and
// "N" as the unchecked compress value.
struct Profiles
{
    MemDataSet ds;
    TDataSource source{&ds};

    Profiles()
    {
        ds.columns = {{"name", ftString, 20},
                      {"port", ftInteger, 0},
                      {"compress", ftString, 1},
                      {"kind", ftString, 10},
                      {"note", ftMemo, 0}};
        ds.AddRow({"local", "3306", "J", "beta", "n"});
        ds.AddRow({"remote", nullptr, "N", "alpha", nullptr});
    }
};

} // namespace

TEST(FieldBindings, LineEditShowsEditsAndWritesOnCommitOrPost)
{
    Profiles p;
    QLineEdit name, port;
    BindLineEdit(&name, &p.source, "name");
    BindLineEdit(&port, &p.source, "port");
    EXPECT_EQ(name.text(), "");
    p.ds.Open();
    EXPECT_EQ(name.text(), "local");
    EXPECT_EQ(port.text(), "3306");
    p.ds.Next();
    EXPECT_EQ(name.text(), "remote");
    EXPECT_EQ(port.text(), ""); // NULL

    // Typing starts editing; the value reaches the field on editing finished ...
    typeText(&name, "-1");
    EXPECT_EQ(p.ds.State(), dsEdit);
    EXPECT_EQ(p.ds.FieldByName("name")->AsString(), "remote");
    emit name.editingFinished();
    EXPECT_EQ(p.ds.FieldByName("name")->AsString(), "remote-1");
    // ... or before a post.
    typeText(&port, "3307");
    p.ds.Post();
    EXPECT_EQ(p.ds.Stored(1, 0), "remote-1");
    EXPECT_EQ(p.ds.Stored(1, 1), "3307");

    // A cancel shows the stored values again.
    typeText(&name, "xyz");
    p.ds.Cancel();
    EXPECT_EQ(name.text(), "remote-1");

    // A value the field refuses is reported and replaced by the field's value.
    ScriptedPrompts prompts;
    // Clearing first makes the refused text exactly "abc". After the refusal the widget shows the
    // field's current value again, 3307.
    port.clear();
    typeText(&port, "abc");
    emit port.editingFinished();
    EXPECT_EQ(prompts.messages(), QStringList{"'abc' is not a valid integer value"});
    EXPECT_EQ(port.text(), "3307");
    p.ds.Cancel();

    // Read-only fields make the line edit read-only.
    EXPECT_FALSE(name.isReadOnly());
    p.ds.Close();
    // The read-only flag of the column is changed while the set is closed. The binding picks it up
    // when the fields are created on the next Open.
    p.ds.columns[0].readOnly = true;
    p.ds.Open();
    EXPECT_TRUE(name.isReadOnly());
    EXPECT_FALSE(port.isReadOnly());
}

TEST(FieldBindings, CheckBoxStoresItsTwoValues)
{
    Profiles p;
    QCheckBox box;
    // Checked stores "J" and unchecked stores "N". Row 0 holds "J" and row 1 holds "N".
    BindCheckBox(&box, &p.source, "compress", "J", "N");
    p.ds.Open();
    EXPECT_TRUE(box.isChecked());
    p.ds.Next();
    EXPECT_FALSE(box.isChecked());
    box.click();
    EXPECT_EQ(p.ds.State(), dsEdit);
    EXPECT_EQ(p.ds.FieldByName("compress")->AsString(), "J");
    p.ds.Post();
    EXPECT_EQ(p.ds.Stored(1, 2), "J");
    p.ds.First();
    // Clicking row 0 turns "J" into "N" in edit state. Cancel restores the stored "J", and the box
    // follows.
    box.click();
    EXPECT_EQ(p.ds.FieldByName("compress")->AsString(), "N");
    p.ds.Cancel();
    EXPECT_TRUE(box.isChecked());
}

TEST(FieldBindings, ComboBoxAndLabel)
{
    Profiles p;
    QComboBox combo;
    combo.addItems({"alpha", "beta", "gamma"});
    QLabel label, memo;
    BindComboBox(&combo, &p.source, "kind");
    BindLabel(&label, &p.source, "name");
    BindLabel(&memo, &p.source, "note");
    p.ds.Open();
    EXPECT_EQ(combo.currentText(), "beta");
    EXPECT_EQ(label.text(), "local");
    // A memo label shows a marker instead of the text: "(MEMO)" when there is a value and "(Memo)"
    // for the NULL note of row 1.
    EXPECT_EQ(memo.text(), "(MEMO)");
    combo.setCurrentIndex(2); // as a user choice would
    EXPECT_EQ(p.ds.State(), dsEdit);
    EXPECT_EQ(p.ds.FieldByName("kind")->AsString(), "gamma");
    // The post comes before Next, so the choice of "gamma" is stored before the cursor moves.
    p.ds.Post();
    p.ds.Next();
    EXPECT_EQ(combo.currentText(), "alpha");
    EXPECT_EQ(label.text(), "remote");
    EXPECT_EQ(memo.text(), "(Memo)");
    EXPECT_EQ(p.ds.State(), dsBrowse); // showing a value does not edit
    p.ds.Close();
    EXPECT_EQ(label.text(), "");
}

TEST(FieldBindings, BindingDiesWithItsControlAndOutlivesTheSource)
{
    Profiles p;
    auto source = std::make_unique<TDataSource>(&p.ds);
    auto edit = std::make_unique<QLineEdit>();
    FieldBinding *b = BindLineEdit(edit.get(), source.get(), "name");
    p.ds.Open();
    EXPECT_EQ(b->Field(), p.ds.FieldByName("name"));
    // Destroying the source clears the binding's source and field. Later typing has no field to
    // edit and leaves the set in browse state.
    source.reset();
    EXPECT_EQ(b->DataSource(), nullptr);
    EXPECT_EQ(b->Field(), nullptr);
    typeText(edit.get(), "x"); // nothing to edit: harmless
    EXPECT_EQ(p.ds.State(), dsBrowse);
    edit.reset(); // destroys the binding
    // The binding was destroyed with the widget, so this scroll must not reach it.
    p.ds.Next();
}

TEST(BlobStream, ReadsWritesAndSeeksTheFieldsBytes)
{
    Profiles p;
    p.ds.Open();
    auto *note = static_cast<TBlobField *>(p.ds.FieldByName("note"));
    // A write stream needs the set in edit state. A read stream sees the one-byte value "n", and
    // writing to it writes 0 bytes.
    EXPECT_THROW(note->CreateStream(bmWrite), EDatabaseError); // not editing
    {
        auto s = note->CreateStream(bmRead);
        EXPECT_EQ(s->Size(), 1);
        EXPECT_EQ(s->ReadAll(), "n");
        EXPECT_EQ(s->Write("x", 1), 0);
    }
    p.ds.Edit();
    {
        auto s = note->CreateStream(bmReadWrite);
        // Starting from "n", seeking to the end gives position 1 and writing "ote" gives "note" at
        // position 4. Seeking back 2 gives position 2. Writing "TE!" there overwrites "te" and
        // extends the value, giving "noTE!" at position 5.
        s->Seek(0, TBlobStream::soEnd);
        s->Write(QByteArray("ote"));
        s->Seek(-2, TBlobStream::soCurrent);
        s->Write(QByteArray("TE!"));
        EXPECT_EQ(s->Position(), 5);
    }
    EXPECT_EQ(note->AsString(), "noTE!");
    EXPECT_TRUE(note->Modified());
    {
        // Opening for write alone truncates the field: the value is empty before anything is
        // written.
        auto s = note->CreateStream(bmWrite); // empties the value at once
        EXPECT_EQ(s->Size(), 0);
        EXPECT_EQ(note->AsString(), "");
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("in.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("from a file\n");
    file.close();
    note->LoadFromFile(path);
    p.ds.Post();
    EXPECT_EQ(p.ds.Stored(0, 4), "from a file\n");
    note->SaveToFile(dir.filePath("out.txt"));
    QFile out(dir.filePath("out.txt"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), "from a file\n");

    p.ds.Edit();
    // Read-only is checked when the stream is created, even with the set in edit state.
    note->SetReadOnly(true);
    try {
        note->CreateStream(bmWrite);
        ADD_FAILURE();
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.message(), "Field is readonly");
    }
}

TEST(BlobStream, SavingToAFileOnAFullDiskFailsAndKeepsTheOldFile)
{
    Profiles p;
    p.ds.Open();
    auto *note = static_cast<TBlobField *>(p.ds.FieldByName("note"));
    p.ds.Edit();
    // The value is 8192 characters, and it is posted before saving, so SaveToFile writes stored
    // data.
    note->SetAsString(QString(8192, 'n'));
    p.ds.Post();
    QTemporaryDir dir;
    const QString path = dir.filePath("out.bin");
    ExpectOldFileStays(path, [&] { EXPECT_THROW(note->SaveToFile(path), EDatabaseError); });
}
