// seitseman-pzx: turns pictures into the show's PZX files and back, makes
// colour-mixing tables and describes the show's data files.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>

#include "commands.h"
#include "decimal.h"

// Each subcommand fills its own variables. After parsing, whichever subcommand ran decides the one
// call made below.
int main(int argc, char** argv) {
  CLI::App app{"Pictures, palettes and colour tables for Seitsemän's data folder.", "seitseman-pzx"};
  // Exactly one subcommand must be given, and a second one is a parse error.
  app.require_subcommand(1);

  pzx::ImportRequest import;
  std::vector<std::string> files;
  auto* imp = app.add_subcommand("import", "PNG or 256-colour PCX pictures, side by side, to one PZX file");
  // Two or more files are required. The last is always the output and the others are inputs, so
  // "a.png b.png out.pzx" joins two pictures.
  imp->add_option("files", files, "IN.png|IN.pcx ... OUT.pzx")->required()->expected(2, -1);
  imp->add_option("--palette", import.palette_from, "use the palette of this PZX file as it stands");
  imp->add_option("--with", import.with, "a further picture the new palette should cover (repeatable)");
  imp->add_flag("--dither", import.dither, "Floyd-Steinberg error diffusion");
  // The Decimal transform makes "010" mean ten, where CLI11 alone would read it as octal eight.
  imp->add_option("--first", import.first, "first palette entry the picture may use (default 0)")
      ->transform(pzx::Decimal())
      ->type_name("N");
  imp->add_option("--last", import.last, "last palette entry the picture may use (default 255)")
      ->transform(pzx::Decimal())
      ->type_name("N");

  std::string in, out;
  auto* exp = app.add_subcommand("export", "a PZX file to an 8-bit PNG");
  exp->add_option("IN.pzx", in)->required();
  exp->add_option("OUT.png", out)->required();

  std::vector<std::string> info_files;
  auto* info = app.add_subcommand("info", "describe pictures, colour tables and morph meshes");
  info->add_option("FILE", info_files)->required();

  int first = 0, last = 255;
  std::string table_in, table_out;
  auto* table = app.add_subcommand("table", "the 32768-byte colour-mixing table of a PZX file's palette");
  table->add_option("PALETTE.pzx", table_in)->required();
  table->add_option("OUT.dat", table_out)->required();
  table->add_option("--first", first, "first palette entry the table may name (default 0)")
      ->transform(pzx::Decimal())
      ->type_name("N");
  table->add_option("--last", last, "last palette entry the table may name (default 255)")
      ->transform(pzx::Decimal())
      ->type_name("N");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);  // --help
    std::cerr << "seitseman-pzx: " << e.what() << "\n";
    return 2;
  }
  // Entry ranges are checked after parsing with a sentence naming the option. Like parse errors, a
  // bad range ends with status 2.
  if (const std::string p = *imp ? pzx::EntryRangeProblem(import.first, import.last)
                                 : *table ? pzx::EntryRangeProblem(first, last) : "";
      !p.empty()) {
    std::cerr << "seitseman-pzx: " << p << "\n";
    return 2;
  }

  std::string problem;
  // Exceptions thrown by the commands, such as a failing lookup or memory running out, are
  // reported as problems with status 1.
  try {
    if (*imp) {
      import.output = files.back();
      import.inputs.assign(files.begin(), files.end() - 1);
      problem = pzx::Import(import);
    } else if (*exp) {
      problem = pzx::Export(in, out);
    } else if (*table) {
      problem = pzx::Table(table_in, table_out, first, last);
    } else {
      // Every file is described even after one fails. The loop returns at once because each
      // problem has already been printed, and falling through would print the last one a second
      // time.
      for (const auto& f : info_files) {
        std::string d;
        const std::string p = pzx::Info(f, d);
        if (p.empty()) {
          std::cout << f << ": " << d << "\n";
        } else {
          std::cerr << "seitseman-pzx: " << p << "\n";
          problem = p;
        }
      }
      return problem.empty() ? 0 : 1;
    }
  } catch (const std::exception& e) {
    problem = e.what();
  }
  if (!problem.empty()) {
    std::cerr << "seitseman-pzx: " << problem << "\n";
    return 1;
  }
  return 0;
}
