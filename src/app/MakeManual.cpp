// Renders the user manual from its Markdown source into a PDF on A4 paper, titled with the
// source's first heading; the PDF is written whole or not at all.
//
//     make_manual <source.md> <output.pdf>

#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextDocument>

#include <cstdio>

namespace {

int fail(const QString &message)
{
    std::fprintf(stderr, "make_manual: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() != 3)
        return fail(QStringLiteral("usage: make_manual <source.md> <output.pdf>"));
    QFile source(args[1]);
    if (!source.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Cannot read %1. %2").arg(args[1], source.errorString()));

    QTextDocument manual;
    manual.setDefaultFont(QFont(QStringLiteral("Sans Serif"), 10));
    manual.setMarkdown(QString::fromUtf8(source.readAll()));

    QSaveFile output(args[2]);
    if (!output.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("Cannot create file %1. %2").arg(args[2], output.errorString()));
    {
        QPdfWriter writer(&output);
        writer.setTitle(manual.firstBlock().text());
        writer.setCreator(QStringLiteral("Kestrova"));
        // The document keeps margins of 2 cm of its own when printed.
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        manual.print(&writer);
    }
    if (!output.commit())
        return fail(QStringLiteral("Cannot create file %1. %2").arg(args[2], output.errorString()));
    return 0;
}
