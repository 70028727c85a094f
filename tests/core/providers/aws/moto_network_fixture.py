"""Creates Elastic IPs, NAT gateways, load balancers, RDS instances, S3 buckets and log groups in
a local moto server through boto3.

Usage: moto_network_fixture.py ENDPOINT. Every client targets ENDPOINT (a 127.0.0.1 address)
with dummy credentials. Prints the ids of what it made as JSON."""
import json
import sys

import boto3

from moto_cloudwatch import put_datapoint

endpoint = sys.argv[1]
assert endpoint.startswith("http://127.0.0.1:"), endpoint
session = boto3.session.Session(
    aws_access_key_id="testing", aws_secret_access_key="testing", region_name="us-east-1"
)


def client(name):
    return session.client(name, endpoint_url=endpoint)


ec2, elbv2, rds, s3, logs, cloudwatch = (client(n) for n in ("ec2", "elbv2", "rds", "s3", "logs", "cloudwatch"))



def launch():
    return ec2.run_instances(ImageId="ami-12345678", MinCount=1, MaxCount=1, InstanceType="t3.micro")[
        "Instances"][0]["InstanceId"]


running = launch()
stopped = launch()
ec2.stop_instances(InstanceIds=[stopped])

loose_ip = ec2.allocate_address(Domain="vpc")
running_ip = ec2.allocate_address(Domain="vpc")
stopped_ip = ec2.allocate_address(Domain="vpc")
ec2.associate_address(InstanceId=running, AllocationId=running_ip["AllocationId"])
ec2.associate_address(InstanceId=stopped, AllocationId=stopped_ip["AllocationId"])

# Address blocks of the mock's own in-memory network: records only, nothing connects to them.
vpc = ec2.create_vpc(CidrBlock="10.0.0.0/16")["Vpc"]["VpcId"]
subnet_a = ec2.create_subnet(VpcId=vpc, CidrBlock="10.0.1.0/24", AvailabilityZone="us-east-1a")["Subnet"]["SubnetId"]
subnet_b = ec2.create_subnet(VpcId=vpc, CidrBlock="10.0.2.0/24", AvailabilityZone="us-east-1b")["Subnet"]["SubnetId"]
nat_ip = ec2.allocate_address(Domain="vpc")
nat = ec2.create_nat_gateway(SubnetId=subnet_a, AllocationId=nat_ip["AllocationId"])["NatGateway"]["NatGatewayId"]

elbv2.create_load_balancer(Name="quiet-lb", Subnets=[subnet_a, subnet_b])

rds.create_db_instance(DBInstanceIdentifier="db-stopped", DBInstanceClass="db.m5.large", Engine="postgres",
                       AllocatedStorage=50, MasterUsername="admin", MasterUserPassword="password123")
rds.stop_db_instance(DBInstanceIdentifier="db-stopped")
rds.create_db_instance(DBInstanceIdentifier="db-idle", DBInstanceClass="db.t3.micro", Engine="postgres",
                       AllocatedStorage=20, MasterUsername="admin", MasterUserPassword="password123")
# Created just now: CloudWatch holds no datapoint for it yet.
rds.create_db_instance(DBInstanceIdentifier="db-new", DBInstanceClass="db.t3.micro", Engine="postgres",
                       AllocatedStorage=20, MasterUsername="admin", MasterUserPassword="password123")
put_datapoint(cloudwatch, "AWS/NATGateway", "BytesOutToDestination", "NatGatewayId", nat, 0.0)
put_datapoint(cloudwatch, "AWS/NATGateway", "BytesInFromDestination", "NatGatewayId", nat, 0.0)
put_datapoint(cloudwatch, "AWS/RDS", "DatabaseConnections", "DBInstanceIdentifier", "db-idle", 0.0)

s3.create_bucket(Bucket="bucket-empty")
s3.create_bucket(Bucket="bucket-unmanaged")
s3.put_object(Bucket="bucket-unmanaged", Key="data/a.txt", Body=b"hello")
s3.create_bucket(Bucket="bucket-managed")
s3.put_object(Bucket="bucket-managed", Key="b.txt", Body=b"hello")
s3.put_bucket_lifecycle_configuration(
    Bucket="bucket-managed",
    LifecycleConfiguration={"Rules": [{"ID": "expire", "Status": "Enabled", "Filter": {"Prefix": ""},
                                       "Expiration": {"Days": 30}}]},
)

logs.create_log_group(logGroupName="/app/quiet")

json.dump({"running": running, "stopped": stopped, "loose_ip": loose_ip["PublicIp"],
           "running_ip": running_ip["PublicIp"], "stopped_ip": stopped_ip["PublicIp"], "nat": nat},
          sys.stdout)
