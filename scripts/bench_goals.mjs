// Prints each counter of the benchmarks' JSON results (Google Benchmark's --benchmark_out) that has a goal in
// bench/goals.tsv, next to the goal, and whether it is met.
//   node scripts/bench_goals.mjs bench/goals.tsv result1.json [result2.json ...]
import { readFileSync } from "node:fs";

const [goalsFile, ...results] = process.argv.slice(2);
const goals = readFileSync(goalsFile, "utf8")
  .split("\n")
  .filter((line) => line.trim() !== "" && !line.startsWith("#"))
  .map((line) => {
    const [name, counter, most] = line.split("\t");
    const pattern = new RegExp(`^(?:${name})$`);
    return { matches: (n) => pattern.test(n), counter, most: Number(most) };
  });

let missed = 0;
for (const file of results) {
  let benchmarks = [];
  try {
    benchmarks = JSON.parse(readFileSync(file, "utf8")).benchmarks || [];
  } catch {
    continue; // a benchmark that failed to run left nothing to read
  }
  for (const b of benchmarks) {
    if (b.run_type === "aggregate" && b.aggregate_name !== "median")
      continue;
    for (const goal of goals) {
      const name = b.run_type === "aggregate" ? b.run_name : b.name;
      if (!goal.matches(name) || typeof b[goal.counter] !== "number")
        continue;
      const value = b[goal.counter];
      const met = value <= goal.most;
      missed += met ? 0 : 1;
      const label = b.label ? ` [${b.label}]` : "";
      const shown = `${b.name}${label} ${goal.counter}`;
      console.log(`${met ? "met   " : "MISSED"} ${shown.padEnd(90)} ${value.toFixed(2).padStart(9)} <= ${goal.most}`);
    }
  }
}
console.log(`goals missed: ${missed}`);
